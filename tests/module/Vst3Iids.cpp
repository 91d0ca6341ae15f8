// Interface identifiers the module tests ask the plug-in for; the SDK leaves defining them to
// whoever uses them.
#include <pluginterfaces/vst/ivstcomponent.h>

namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
} // namespace Steinberg::Vst
