// What `wabrin-tool survey` prints: the summary of a survey data file and the export of
// its scan records, read without changing the file.
#pragma once

#include "survey/SurveyFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace wabrin::tool {

enum class ExportFormat { Csv, Json };

// Both read the points of an open, validated file; the failure to read it or to write
// out (named outName).
Status WriteSurveyInfo(CSurveyFile& file, const SurveyLayout& layout, bool bJson, std::FILE* out,
                       const std::string& outName);
Status WriteSurveyExport(CSurveyFile& file, const SurveyLayout& layout, ExportFormat format,
                       std::FILE* out, const std::string& outName);

// Powers in 1/16 dBm as exact decimals ("-77.125"); frequencies in 50 kHz units in MHz.
std::string FormatSixteenths(int value);
std::string FormatMegahertz(std::uint32_t frequency);
// The same written at p (room for 24 characters), for callers that print millions;
// they return the end of the text.
char* PutSixteenths(char* p, int value);
char* PutMegahertz(char* p, std::uint32_t frequency);
std::string JsonString(const std::string& text);

} // namespace wabrin::tool
