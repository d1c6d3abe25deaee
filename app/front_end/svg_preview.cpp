#include "svg_preview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "io_failure.h"
#include "number_picture_text.h"
#include "run_failure.h"

namespace csvtotav {

namespace {

// The plot's largest size in pixels, and the room around it for the labels
// and the caption.
constexpr double kPlotSize = 800;
constexpr double kLeftRoom = 90;
constexpr double kRightRoom = 20;
constexpr double kTopRoom = 20;
constexpr double kBottomRoom = 60;
constexpr double kCanvasWidth = kLeftRoom + kPlotSize + kRightRoom;
constexpr double kCanvasHeight = kTopRoom + kPlotSize + kBottomRoom;

// About this many grid lines across the larger side, and never more than
// kMaxGridLines a direction.
constexpr double kGridLines = 8;
constexpr int kMaxGridLines = 4 * static_cast<int>(kGridLines);
// Margin around the drawing, as a share of its larger side.
constexpr double kMarginShare = 0.05;

constexpr double kLargest = std::numeric_limits<double>::max();
// A drawing narrower than this many eighths (all points in one place, or
// within a few subnormals) is shown one unit wide: 800 pixels over less
// would overflow the pixel scale.
constexpr double kNarrowest8 = 0x1p-1000;

void AppendNumber(std::string& out, double value)
{
    char text[kPictureNumberRoom];
    out.append(text, ShortestNumberText(text, value));
}

void AppendLabel(std::string& out, double value)
{
    char text[kPictureNumberRoom];
    out.append(text, LabelNumberText(text, value));
}

// 1, 2 or 5 times a power of ten, near span / kGridLines; 0 where there is
// none in the double range.
double GridStep(double span)
{
    const double rough = span / kGridLines;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough) {
            const double step = factor * power;
            return step > 0 && std::isfinite(step) ? step : 0;
        }
    }
    return 0;
}

// The picture's file created (or emptied): no script's refusals, such as a
// file of unknown kind. Throws RunFailure with the message of a failure to
// create it.
OwnedFile CreatePicture(const std::string& name)
{
    OwnedFile file;
    if (const IoCode code = file.CreateForWriting(name, FileHandle{}); code != kIoSuccess) {
        throw OpenFailure(code, FailureFile::kNone);
    }
    return file;
}

void AppendRect(std::string& out, const char* transform, double x, double y, double side)
{
    out = "<rect ";
    out += transform;
    out += "x=\"";
    AppendNumber(out, x);
    out += "\" y=\"";
    AppendNumber(out, y);
    out += "\" width=\"";
    AppendNumber(out, side);
    out += "\" height=\"";
    AppendNumber(out, side);
    out += "\"/>";
}

}  // namespace

SvgPreview::SvgPreview(const std::string& name, double half, std::size_t blockSize)
    : SvgPreview(CreatePicture(name), half, blockSize)
{
}

SvgPreview::SvgPreview(OwnedFile file, double half, std::size_t blockSize)
    : writer_(std::move(file), blockSize, FailureFile::kNone)
    , half_(std::fabs(half))
    , minX8_(std::numeric_limits<double>::infinity())
    , minY8_(std::numeric_limits<double>::infinity())
    , maxX8_(-std::numeric_limits<double>::infinity())
    , maxY8_(-std::numeric_limits<double>::infinity())
{
    Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"";
    AppendNumber(line_, kCanvasWidth);
    line_ += "\" height=\"";
    AppendNumber(line_, kCanvasHeight);
    line_ += "\" font-family=\"sans-serif\" font-size=\"12\">";
    Line(line_);
    Line(
        "<style>line,rect{stroke-width:1px;vector-effect:non-scaling-stroke}.grid{stroke:#dddddd}"
        ".axis{stroke:#888888}rect{fill:none;stroke:#1f4e9c}</style>");
    Line("<defs><g id=\"boxes\">");
    if (failure_) {
        std::rethrow_exception(failure_);  // the file closes as it leaves
    }
}

void SvgPreview::Line(const std::string& text) noexcept
{
    if (failure_) {
        return;
    }
    try {
        writer_.Write(text);
        writer_.Write("\n");
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void SvgPreview::Add(const Point& point) noexcept
{
    if (failure_) {
        return;
    }
    const double h8 = half_ * 0.125;
    minX8_ = std::min(minX8_, point.x * 0.125 - h8);
    minY8_ = std::min(minY8_, point.y * 0.125 - h8);
    maxX8_ = std::max(maxX8_, point.x * 0.125 + h8);
    maxY8_ = std::max(maxY8_, point.y * 0.125 + h8);
    ++points_;

    const double x = point.x - half_;
    const double y = point.y - half_;
    const double side = 2 * half_;
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(side) && std::isfinite(point.x + half_) &&
        std::isfinite(point.y + half_)) {
        AppendRect(line_, "", x, y, side);
    } else {
        // In half units each number is at most the largest double.
        AppendRect(line_, "transform=\"scale(2)\" ", point.x * 0.5 - half_ * 0.5, point.y * 0.5 - half_ * 0.5, half_);
    }
    Line(line_);
}

void SvgPreview::Finish(bool complete)
{
    // The view, first in eighths of a unit, where no step can overflow.
    if (points_ == 0) {
        minX8_ = minY8_ = -0.125;
        maxX8_ = maxY8_ = 0.125;
    }
    const double spanX8 = maxX8_ - minX8_;
    const double spanY8 = maxY8_ - minY8_;
    double larger8 = std::max(spanX8, spanY8);
    if (!(larger8 >= kNarrowest8)) {
        larger8 = 0.125;
    }
    const double margin8 = larger8 * kMarginShare;
    double left = minX8_ - margin8;
    double bottom = minY8_ - margin8;
    double width = spanX8 + 2 * margin8;
    double height = spanY8 + 2 * margin8;
    // Then in data units where every number of the view stays within the
    // double range; multiplying by 8 is exact.
    const double reach = std::max(
        {std::fabs(left), std::fabs(bottom), std::fabs(left + width), std::fabs(bottom + height), width, height});
    const bool inEighths = reach > kLargest / 8;
    const double dataPerView = inEighths ? 8 : 1;
    if (!inEighths) {
        left *= 8;
        bottom *= 8;
        width *= 8;
        height *= 8;
    }
    const double right = left + width;
    const double top = bottom + height;
    const double scale = std::min(kPlotSize / width, kPlotSize / height);  // pixels per view unit
    const double plotWidth = width * scale;
    const double plotHeight = height * scale;
    // Centred in its square, the canvas being fixed before the extent is known.
    const double plotX = kLeftRoom + (kPlotSize - plotWidth) / 2;
    const double plotY = kTopRoom + (kPlotSize - plotHeight) / 2;

    Line("</g></defs>");
    line_ = "<svg x=\"";
    AppendNumber(line_, plotX);
    line_ += "\" y=\"";
    AppendNumber(line_, plotY);
    line_ += "\" width=\"";
    AppendNumber(line_, plotWidth);
    line_ += "\" height=\"";
    AppendNumber(line_, plotHeight);
    line_ += "\" viewBox=\"";
    AppendNumber(line_, left);
    line_ += ' ';
    AppendNumber(line_, -top);
    line_ += ' ';
    AppendNumber(line_, width);
    line_ += ' ';
    AppendNumber(line_, height);
    line_ += "\" preserveAspectRatio=\"none\"><g transform=\"scale(1,-1)\">";
    Line(line_);

    // The grid lines in the plot, their labels (in data units, in the
    // picture's pixels) gathered to follow it.
    std::string labels;
    const auto gridLine = [&](bool vertical, double at) {
        line_ = "<line class=\"";
        line_ += at == 0 ? "axis" : "grid";
        line_ += vertical ? "\" x1=\"" : "\" y1=\"";
        AppendNumber(line_, at);
        line_ += vertical ? "\" x2=\"" : "\" y2=\"";
        AppendNumber(line_, at);
        line_ += vertical ? "\" y1=\"" : "\" x1=\"";
        AppendNumber(line_, vertical ? bottom : left);
        line_ += vertical ? "\" y2=\"" : "\" x2=\"";
        AppendNumber(line_, vertical ? top : right);
        line_ += "\"/>";
        Line(line_);
        const double value = at * dataPerView;
        if (!std::isfinite(value)) {
            return;
        }
        labels += "<text x=\"";
        AppendNumber(labels, vertical ? plotX + (at - left) * scale : plotX - 6);
        labels += "\" y=\"";
        AppendNumber(labels, vertical ? plotY + plotHeight + 16 : plotY + (top - at) * scale + 4);
        labels += vertical ? "\" text-anchor=\"middle\">" : "\" text-anchor=\"end\">";
        AppendLabel(labels, value);
        labels += "</text>\n";
    };
    const auto gridLines = [&](bool vertical, double from, double to, double step) {
        const double first = std::ceil(from / step);
        double previous = 0;
        for (int i = 0; i < kMaxGridLines && std::isfinite(first); ++i) {
            const double at = (first + i) * step + 0.0;  // + 0.0: no "-0" label
            // Far from zero first + i can equal first: no line twice.
            if (!(at <= to) || (i > 0 && at == previous)) {
                break;
            }
            gridLine(vertical, at);
            previous = at;
        }
    };
    if (const double step = GridStep(std::max(width, height)); step > 0) {
        gridLines(true, left, right, step);
        gridLines(false, bottom, top, step);
    }
    Line(inEighths ? "<use href=\"#boxes\" xlink:href=\"#boxes\" transform=\"scale(0.125)\"/>"
                   : "<use href=\"#boxes\" xlink:href=\"#boxes\"/>");
    Line("</g></svg>");
    if (!labels.empty()) {
        labels.pop_back();  // Line adds the last line end
        Line(labels);
    }

    line_ = "<text x=\"";
    AppendNumber(line_, plotX);
    line_ += "\" y=\"";
    AppendNumber(line_, plotY + plotHeight + 44);
    line_ += "\">";
    line_ += std::to_string(points_);
    if (sampledFrom_ > points_) {
        line_ += " of " + std::to_string(sampledFrom_) + " points, a sample";
    } else {
        line_ += points_ == 1 ? " point" : " points";
    }
    if (!complete) {
        line_ += " read before the run failed; the picture is incomplete";
    }
    line_ += "</text>";
    Line(line_);
    Line("</svg>");
    if (failure_) {
        std::rethrow_exception(failure_);  // the file closes with the preview
    }
    writer_.Close();
}

}  // namespace csvtotav
