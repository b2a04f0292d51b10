/*
 * Reads one survey file point by point into a SurveyDigest: the positions of every point, and for
 * live points the count, the samples, the channel tally and the earliest and latest known times.
 * The date helpers format those times as text.
 */
#include "report/FloorDigest.h"

#include "survey/SurveyFile.h"

#include <cstdio>
#include <tuple>

namespace wabrin {

bool EarlierThan(const PointTime& a, const PointTime& b) {
    // Compares the fields in order, so the year decides first and the seconds last.
    return std::make_tuple(a.year, a.month, a.day, a.hour, a.minute, a.second) <
           std::make_tuple(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

std::string DateText(const PointTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.FullYear(), time.month, time.day);
    return text;
}

std::string DateTimeText(const PointTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", DateText(time).c_str(), time.hour,
                  time.minute);
    return text;
}

Status DigestSurvey(const std::string& path, Metric metric, const ChannelSelection& selection,
                    double thresholdDbm, SurveyDigest& digest) {
    CSurveyFile file(path);
    SurveyLayout layout;
    if (Status opened = file.OpenForReading(layout); !opened)
        return opened;
    // The digest is reset only after the file opens, so an open failure leaves the caller's digest
    // as it was.
    digest = {};
    CChannelTally tally;
    CPointSampler sampler(metric, selection, thresholdDbm);
    Status read = ForEachSurveyPoint(file, layout, [&](const SurveyPoint& point) {
        digest.positions.emplace_back(point.record.x, point.record.y);
        if (point.record.deleted)
            return;
        ++digest.livePoints;
        sampler.Add(point);
        tally.AddPoint(ComputeChannelMetrics(point.scans, thresholdDbm));
        const PointTime& t = point.record.time;
        if (!t.IsKnown())
            return;
        if (!digest.first || EarlierThan(t, *digest.first))
            digest.first = t;
        if (!digest.last || EarlierThan(*digest.last, t))
            digest.last = t;
    });
    // Channels are stored even when reading stops partway; a read failure then returns before the
    // samples are finished.
    digest.channels = tally.Result();
    if (!read)
        return read;
    return sampler.Finish(path, digest.samples);
}

} // namespace wabrin
