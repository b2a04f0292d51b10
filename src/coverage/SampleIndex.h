// The samples of a map in square buckets of the plan, so that the samples near a node are
// found without visiting every sample. Positions off the covered area fall in its edge
// buckets (clamping keeps the order of positions, so no near sample is missed).
#pragma once

#include <algorithm>
#include <vector>

namespace wabrin {

class CSampleIndex {
public:
    // Buckets of `bucket` plan pixels over [0, width) x [0, height).
    void Reset(int bucket, int width, int height) {
        m_nBucket = std::max(bucket, 1);
        m_nColumns = std::max(1, (std::max(width, 1) + m_nBucket - 1) / m_nBucket);
        m_nRows = std::max(1, (std::max(height, 1) + m_nBucket - 1) / m_nBucket);
        m_buckets.assign(static_cast<std::size_t>(m_nColumns) * m_nRows, {});
    }
    void Insert(int id, int x, int y) { m_buckets[Bucket(x, y)].push_back(id); }
    void Erase(int id, int x, int y) {
        std::vector<int>& b = m_buckets[Bucket(x, y)];
        b.erase(std::remove(b.begin(), b.end(), id), b.end());
    }
    // f(id) for every sample of the buckets that may hold a position within r of (x, y).
    template <class F> void ForEachNear(int x, int y, int r, F&& f) const {
        const int c0 = Column(x - r), c1 = Column(x + r);
        const int r0 = Row(y - r), r1 = Row(y + r);
        for (int j = r0; j <= r1; ++j)
            for (int i = c0; i <= c1; ++i)
                for (int id : m_buckets[static_cast<std::size_t>(j) * m_nColumns + i])
                    f(id);
    }

private:
    int Column(int x) const { return std::clamp(Floor(x), 0, m_nColumns - 1); }
    int Row(int y) const { return std::clamp(Floor(y), 0, m_nRows - 1); }
    int Floor(int v) const { return v >= 0 ? v / m_nBucket : -((-v + m_nBucket - 1) / m_nBucket); }
    std::size_t Bucket(int x, int y) const {
        return static_cast<std::size_t>(Row(y)) * m_nColumns + Column(x);
    }

    int m_nBucket = 1;
    int m_nColumns = 1;
    int m_nRows = 1;
    std::vector<std::vector<int>> m_buckets;
};

} // namespace wabrin
