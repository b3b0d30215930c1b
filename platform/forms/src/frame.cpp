#include "korva/forms/frame.h"

namespace korva::forms {

Frame::Frame(Container& container, const FrameSpec& spec)
    : box_(new QGroupBox(spec.caption)), form_(container.form()) {
  Form::place(container, box_, spec.name, spec.place, spec.tab);
}

}  // namespace korva::forms
