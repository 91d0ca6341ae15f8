// Interface identifiers the host asks the module for; the SDK leaves defining them to whoever
// uses them.
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

namespace Steinberg
{
DEF_CLASS_IID (IPlugViewContentScaleSupport)
DEF_CLASS_IID (IPlugFrame)
#if SMTG_OS_LINUX
DEF_CLASS_IID (Linux::IRunLoop)
#endif
} // namespace Steinberg

namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
DEF_CLASS_IID (IEditController)
DEF_CLASS_IID (IConnectionPoint)
} // namespace Steinberg::Vst
