#include "korva/forms/label.h"

namespace korva::forms {

namespace {
Qt::Alignment qt_alignment(Alignment alignment) {
  switch (alignment) {
    case Alignment::Right: return Qt::AlignRight | Qt::AlignTop;
    case Alignment::Center: return Qt::AlignHCenter | Qt::AlignTop;
    case Alignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}
}  // namespace

Label::Label(Container& container, const LabelSpec& design)
    : label_(new QLabel(design.caption)), alignment_(design.alignment), auto_size_(design.auto_size) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(qt_alignment(design.alignment));
  // A label that does not size itself breaks its caption at blanks onto further lines.
  label_->setWordWrap(!design.auto_size);
  Form::place(container, label_, design.name, design.place, design.tab);
  fit();
}

void Label::set_caption(const QString& caption) {
  label_->setText(caption);
  fit();
}

void Label::fit() {
  if (!auto_size_) return;
  const QSize size = label_->sizeHint();
  QRect r = label_->geometry();
  switch (alignment_) {
    case Alignment::Left: break;
    case Alignment::Right: r.setLeft(r.right() + 1 - size.width()); break;
    case Alignment::Center: r.setLeft(r.center().x() - size.width() / 2); break;
  }
  r.setSize(size);
  label_->setGeometry(r);
}

}  // namespace korva::forms
