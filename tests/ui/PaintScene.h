// What the site view's paint is measured and checked against, shared by the tests and
// the benchmarks: a survey walked across the plan, and the view drawn afresh with one
// painter, each circle and dashed line straight with QPainter.
#pragma once

#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/ByteOrder.h"
#include "survey/BoardRecord.h"
#include "survey/SiteData.h"
#include "survey/SurveyFormat.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/SiteView.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <random>

namespace wabrin::test {

// A survey data file of nPoints points, each of one channel and one record, walked across
// a plan of nPlanW x nPlanH in steps of up to nStep pixels with the power drifting
// through every band; times unknown (all zero), the header's creation time 0.
inline void WriteWalkedSurvey(const QString& path, int nPlanW, int nPlanH, int nStep,
                              int nPoints = 10000) {
    QByteArray file(qsizetype(kSurveyHeaderSize + kRecordSizePairSize +
                              std::size_t(nPoints) * (kPointRecordSize + kScanRecordSize)),
                    '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(file.data());
    const SurveyHeader header = MakeSurveyHeader(0);
    p = std::copy(header.begin(), header.end(), p);
    le::PutU32(p, kPointRecordSize);
    le::PutU32(p + 4, kScanRecordSize);
    p += kRecordSizePairSize;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-nStep, nStep);
    int x = nPlanW / 2, y = nPlanH / 2, power = -60 * 16;
    for (int i = 0; i < nPoints; ++i) {
        x = std::clamp(x + step(random), 0, nPlanW);
        y = std::clamp(y + step(random), 0, nPlanH);
        power = std::clamp(power + step(random) * 96 / nStep, -110 * 16, -20 * 16);
        PointRecord record;
        record.time = PointTime{0, 0, 0, 0, 0, 0};
        record.x = static_cast<std::uint16_t>(x);
        record.y = static_cast<std::uint16_t>(y);
        record.recordsPerChannel = 1;
        record.channelCount = 1;
        EncodePointRecord(record, p);
        p += kPointRecordSize;
        BoardRecord board{};
        SetTotalPower(board.data(), static_cast<std::int16_t>(power));
        EncodeScanRecord(48240, board, p);
        p += kScanRecordSize;
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(file);
}

// Everything drawn afresh with one painter, each circle and line straight with QPainter:
// the plan, the points (when a data file is open), the centre marker, then the panels.
inline QImage FullRender(CSiteView& view) {
    const QSize client = view.ClientSize();
    const int W = client.width(), H = client.height();
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter dc(&picture);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(PointFontPixels(80, view.logicalDpiY()));
    dc.setFont(font);
    PlanRect dest{0, 0, W, H};
    PlanRect source{};
    g_plan.ClipToPicture(dest, source);
    dc.drawImage(
        QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top),
        view.Session().Survey().Plan(),
        QRect(source.left, source.top, source.right - source.left, source.bottom - source.top));
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    const CSiteData& data = *view.Session().Survey().Data();
    if (view.Session().Survey().DataFileOpen())
        CMarkerPainter::DrawDirect(dc,
                                   PlanWindow{g_plan.ViewLeft(), g_plan.ViewRight(),
                                              g_plan.ViewTop(), g_plan.ViewBottom()},
                                   client, data.GetPointCount(),
                                   [&](int i) { return data.GetPointAt(i); });
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(W / 2 - 16, H / 2 - 16, view.m_bmpMarker);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    PanelValues values;
    values.readout = g_receiverState.Readout();
    values.bDataFileOpen = view.Session().Survey().DataFileOpen();
    values.nPointCount = data.GetPointCount();
    values.strDataFileName = data.m_strFileName;
    values.nDataFileLength = data.m_nFileLength;
    values.bProjectionLoaded = true;
    values.strProjectionName = g_projection.FileName();
    values.nProjectionLength = g_projection.FileLength();
    values.nZoomPercent = g_plan.Zoom() * 100;
    dc.setBackgroundMode(Qt::OpaqueMode);
    DrawReadoutPanel(dc, W, values);
    DrawStatusBand(dc, W, H, values);
    return picture;
}

// How many pixels two pictures differ in; -1 when their sizes differ.
inline long DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace wabrin::test
