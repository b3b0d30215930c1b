#include "korva/forms/frame.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <qdrawutil.h>

namespace korva::forms {

namespace {

// A group box drawn as an etched rectangle, a dark line with a light one inside it,
// whose top edge runs through the middle of the caption; the caption sits on the
// edge near its left end, with the form's background behind it. The frame looks
// the same in every widget style, and its controls keep their places relative to
// its top-left corner.
class EtchedBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int edge = metrics.height() / 2;
    qDrawShadeRect(&painter, QRect(0, edge, width(), height() - edge), palette(),
                   /*sunken=*/true, /*lineWidth=*/1, /*midLineWidth=*/0);
    if (title().isEmpty()) return;
    const int indent = metrics.averageCharWidth();
    const int pad = std::max(1, metrics.averageCharWidth() / 3);
    const int text_width = std::min(
        metrics.size(Qt::TextShowMnemonic, title()).width() + 2 * pad, width() - indent);
    const QRect caption(indent, 0, text_width, metrics.height());
    painter.fillRect(caption, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, caption.adjusted(pad, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
  }
};

}  // namespace

Frame::Frame(Container& container, const FrameSpec& design)
    : box_(new EtchedBox(design.caption)), form_(container.form()) {
  Form::place(container, box_, design.name, design.place, design.tab);
}

}  // namespace korva::forms
