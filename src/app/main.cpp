int main(int, char**) { return 0; } // replaced by the collector
