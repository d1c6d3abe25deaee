#include "svg_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "box_script.h"
#include "extended.h"
#include "file_system.h"
#include "io_failure.h"
#include "number_text.h"
#include "point_list.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

// The plot's largest size in pixels, and the room around it for the labels
// and the caption.
constexpr double kPlotMaxWidth = 800;
constexpr double kPlotMaxHeight = 800;
constexpr double kLeftRoom = 90;
constexpr double kRightRoom = 20;
constexpr double kTopRoom = 20;
constexpr double kBottomRoom = 60;

// About this many grid lines across the larger side.
constexpr double kGridLines = 8;
constexpr int kMaxGridLines = 4 * static_cast<int>(kGridLines);
// Margin around the drawing, as a share of its larger side.
constexpr double kMarginShare = 0.05;

struct Extent {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    std::uint64_t points = 0;
};

// The box of a point in doubles: lower left corner and side. A negative box
// size swaps the corners in the script; the square drawn is the same.
struct Box {
    double x = 0;
    double y = 0;
    double side = 0;
};

Box BoxOf(const Point& point, double half)
{
    const double a = half < 0 ? -half : half;
    return {point.x - a, point.y - a, 2 * a};
}

// Reads every point of the file in turn, closing the file at the end and on
// any failure. `onOpen` sees the open file before the first read.
template <typename OnOpen, typename OnPoint>
void ForEachPoint(const std::string& pointListName, std::size_t blockSize, OnOpen onOpen, OnPoint onPoint)
{
    FileSystem& fileSystem = CurrentFileSystem();
    FileHandle file;
    if (const IoCode code = fileSystem.OpenForReading(pointListName, file); code != kIoSuccess) {
        throw RunFailure(IoFailureMessage(code));
    }
    try {
        onOpen(file);
        PointListReader reader(file, blockSize);
        do {
            if (const std::optional<Point> point = ReadNextPoint(reader)) {
                onPoint(*point);
            }
        } while (!AtEndOfPoints(reader));
    } catch (...) {
        fileSystem.Close(file);  // the failure that stopped the reading is the one to show
        throw;
    }
    if (const IoCode code = fileSystem.Close(file); code != kIoSuccess) {
        throw RunFailure(IoFailureMessage(code));
    }
}

// Shortest text that reads back as the same double (the picture's own
// numbers: the box script's number text plays no part here).
void AppendNumber(std::string& out, double value)
{
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

// A grid label: at most 12 significant digits, so that k * step shows as
// "0.6", not "0.6000000000000001".
void AppendLabel(std::string& out, double value)
{
    char text[32];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
    out.append(text, result.ptr);
}

// 1, 2 or 5 times a power of ten, near span / kGridLines.
double GridStep(double span)
{
    const double rough = span / kGridLines;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10 * power;
}

}  // namespace

void WriteSvgPreview(const std::string& pointListName, const std::string& svgName, const std::string& boxSizeText,
                     std::size_t blockSize)
{
    ExtendedPrecisionScope precision;
    const double half = NarrowToDouble(ParseDecimal(boxSizeText) / Extended::FromUint64(2));

    // Pass 1: the extent of the boxes.
    Extent extent;
    ForEachPoint(
        pointListName, blockSize, [](FileHandle) {},
        [&](const Point& point) {
            const Box box = BoxOf(point, half);
            extent.minX = std::min(extent.minX, box.x);
            extent.minY = std::min(extent.minY, box.y);
            extent.maxX = std::max(extent.maxX, box.x + box.side);
            extent.maxY = std::max(extent.maxY, box.y + box.side);
            ++extent.points;
        });
    if (extent.points == 0) {
        extent = {-1, -1, 1, 1, 0};
    }
    double spanX = extent.maxX - extent.minX;
    double spanY = extent.maxY - extent.minY;
    double larger = std::max(spanX, spanY);
    if (!(larger > 0) || !std::isfinite(larger)) {
        larger = std::isfinite(larger) ? 1 : std::numeric_limits<double>::max() / 4;
    }
    const double margin = larger * kMarginShare;
    const double left = extent.minX - margin;
    const double bottom = extent.minY - margin;
    spanX += 2 * margin;
    spanY += 2 * margin;
    const double top = bottom + spanY;
    const double scale = std::min(kPlotMaxWidth / spanX, kPlotMaxHeight / spanY);
    const double plotWidth = spanX * scale;
    const double plotHeight = spanY * scale;

    // Pass 2: the picture. The second open is the one the picture's name is
    // checked against, so that it can never replace the point list file.
    BoxScriptWriter writer;
    std::string line;
    std::string labels;
    std::uint64_t points = 0;
    try {
        ForEachPoint(
            pointListName, blockSize,
            [&](FileHandle pointList) {
                writer = CreateBoxScriptWriter(svgName, pointList, blockSize);
                line = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
                AppendNumber(line, kLeftRoom + plotWidth + kRightRoom);
                line += "\" height=\"";
                AppendNumber(line, kTopRoom + plotHeight + kBottomRoom);
                line += "\" font-family=\"sans-serif\" font-size=\"12\">";
                WriteScriptLine(writer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
                WriteScriptLine(writer, line);
                WriteScriptLine(writer,
                                "<style>.grid{stroke:#dddddd}.axis{stroke:#888888}.grid,.axis,.box{"
                                "stroke-width:1px;vector-effect:non-scaling-stroke;fill:none}"
                                ".box{stroke:#1f4e9c}</style>");

                // The plot: data units, y up through the flip.
                line = "<svg x=\"";
                AppendNumber(line, kLeftRoom);
                line += "\" y=\"";
                AppendNumber(line, kTopRoom);
                line += "\" width=\"";
                AppendNumber(line, plotWidth);
                line += "\" height=\"";
                AppendNumber(line, plotHeight);
                line += "\" viewBox=\"";
                AppendNumber(line, left);
                line += ' ';
                AppendNumber(line, -top);
                line += ' ';
                AppendNumber(line, spanX);
                line += ' ';
                AppendNumber(line, spanY);
                line += "\" preserveAspectRatio=\"none\"><g transform=\"scale(1,-1)\">";
                WriteScriptLine(writer, line);

                const double step = GridStep(std::max(spanX, spanY));
                const auto gridLine = [&](bool vertical, double at) {
                    const char* kind = at == 0 ? "axis" : "grid";
                    line = "<line class=\"";
                    line += kind;
                    line += vertical ? "\" x1=\"" : "\" y1=\"";
                    AppendNumber(line, at);
                    line += vertical ? "\" x2=\"" : "\" y2=\"";
                    AppendNumber(line, at);
                    line += vertical ? "\" y1=\"" : "\" x1=\"";
                    AppendNumber(line, vertical ? bottom : left);
                    line += vertical ? "\" y2=\"" : "\" x2=\"";
                    AppendNumber(line, vertical ? top : left + spanX);
                    line += "\"/>";
                    WriteScriptLine(writer, line);
                    // The label, in the picture's pixels.
                    labels += "<text x=\"";
                    AppendNumber(labels, vertical ? kLeftRoom + (at - left) * scale : kLeftRoom - 6);
                    labels += "\" y=\"";
                    AppendNumber(labels, vertical ? kTopRoom + plotHeight + 16 : kTopRoom + (top - at) * scale + 4);
                    labels += vertical ? "\" text-anchor=\"middle\">" : "\" text-anchor=\"end\">";
                    AppendLabel(labels, at);
                    labels += "</text>\r\n";
                };
                // Far from zero, k + 1 can equal k: the count bounds the loops.
                int count = 0;
                for (double k = std::ceil(left / step); k * step <= left + spanX && count < kMaxGridLines; ++k, ++count) {
                    gridLine(true, k * step + 0.0);  // + 0.0: no "-0" label
                }
                count = 0;
                for (double k = std::ceil(bottom / step); k * step <= top && count < kMaxGridLines; ++k, ++count) {
                    gridLine(false, k * step + 0.0);
                }
                WriteScriptLine(writer, "<g class=\"box\">");
            },
            [&](const Point& point) {
                const Box box = BoxOf(point, half);
                std::string rect = "<rect x=\"";
                AppendNumber(rect, box.x);
                rect += "\" y=\"";
                AppendNumber(rect, box.y);
                rect += "\" width=\"";
                AppendNumber(rect, box.side);
                rect += "\" height=\"";
                AppendNumber(rect, box.side);
                rect += "\"/>";
                WriteScriptLine(writer, rect);
                ++points;
            });
        WriteScriptLine(writer, "</g></g></svg>");
        if (!labels.empty()) {
            labels.resize(labels.size() - 2);  // WriteScriptLine adds the last line end
            WriteScriptLine(writer, labels);
        }
        line = "<text x=\"";
        AppendNumber(line, kLeftRoom);
        line += "\" y=\"";
        AppendNumber(line, kTopRoom + plotHeight + 44);
        line += "\">";
        line += std::to_string(points);
        line += points == 1 ? " point" : " points";
        line += "</text>";
        WriteScriptLine(writer, line);
        WriteScriptLine(writer, "</svg>");
        CloseBoxScriptWriter(writer);
    } catch (...) {
        try {
            CloseBoxScriptWriter(writer);
        } catch (const RunFailure&) {
            // The failure that stopped the picture is the one to show.
        }
        throw;
    }
}

}  // namespace csvtotav
