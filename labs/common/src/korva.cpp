#include "korva/labs/korva.h"

#include "korva/automation/property_bag.h"

namespace korva::labs {

Korva::Korva(automation::ControlSite& site)
    : handle_(automation::create_control(control::kProgId, &site)) {
  automation::PropertyBag stored;
  stored.write("lpt_address", automation::Variant(kLptAddress));
  handle_->read_properties(stored);
  handle_->resize();
}

}  // namespace korva::labs
