// The player's classes as the ActionScript 3 machine knows them: a table of classes and their
// members, and what each of the player's functions does (sounds and their channels, the display
// list and timelines, events and timers, and the language's own helpers).
#include "script/avm2_player.h"

#include "script/avm2_frame.h"
#include "script/language_library.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tovarel::avm2 {
namespace {

// The stage clock and sound lengths count samples at 44100 per second, so 44.1 samples make one
// millisecond. For example, 88200 samples divide to 2000 ms, and 250 ms multiply to 11025 samples.
constexpr double kSamplesPerMs = 44.1;
// The level that stands for a fraction of 1.0. level() scales by it, so 0.5 gives 16384 and the
// upper bound of 2.0 gives 65536.
constexpr std::uint32_t kFullLevel = 32768;
// stageWidth and stageHeight return these values unchanged, whatever else the movie holds.
constexpr double kStageWidth = 550, kStageHeight = 400; // what a movie is told its stage measures
// NewDate adds the elapsed milliseconds to this value, so getTime counts from it.
constexpr double kDateOrigin = 1262304000000;            // movie time 0 as a date: 2010-01-01
// Caps array lengths at 1048576 items. It applies to new Array(n), to assigning length, push,
// unshift, splice and concat, and it is the default limit for split.
constexpr std::size_t kMostItems = 1 << 20;

using B = Builtin;
using K = Kind;

// One row of the class table. installPlayer turns each row into a ClassDef, a class object and two
// global names.
struct PlayerClass {
    // The fully qualified name, as "package::Local". The part after the last ':' also becomes a
    // property of the global object.
    const char* name;
    // The base must name a class that appears earlier in kClasses. installPlayer looks it up with
    // classNames_.at while registering, and at throws when the base is not there yet.
    const char* base;
    // Decides what kind of heap object instances are, and so which builtins act on them.
    // installPlayer also marks every Inert row as quiet.
    Kind kind;
    // Run with the new instance as self to fill in its properties. These builtins return
    // undefined.
    Builtin constructor = B::None;
    // Builtins that return the value they make, such as NewObject, NewArray, NewString and the
    // number kinds, rather than filling in self.
    Builtin convert = B::None;
    // installPlayer also sets quiet for every row of kind Inert.
    bool quiet = false; // a display object whose methods (text, bitmaps, buttons) are understood and do nothing
};

// These names are reused as bases in kClasses and as keys in kMembers. Each must match a kClasses
// row exactly, or classNames_.at throws during installPlayer.
constexpr const char* kObject = "Object";
constexpr const char* kDispatcher = "flash.events::EventDispatcher";
constexpr const char* kDisplay = "flash.display::DisplayObject";
constexpr const char* kInteractive = "flash.display::InteractiveObject";
constexpr const char* kContainer = "flash.display::DisplayObjectContainer";
constexpr const char* kEvent = "flash.events::Event";

// Row order matters: a base is registered before any class naming it, as Error comes before
// TypeError and Sprite before MovieClip. The vector rows all share K::Array, so the array builtins
// accept their instances.
const PlayerClass kClasses[] = {
    {"Object", nullptr, K::Object, B::None, B::NewObject},
    {"Class", kObject, K::Object},
    {"Function", kObject, K::Object},
    {"Array", kObject, K::Array, B::None, B::NewArray},
    {"__AS3__.vec::Vector", kObject, K::Array, B::None, B::NewArray},
    {"__AS3__.vec::Vector$object", kObject, K::Array, B::None, B::NewArray},
    {"__AS3__.vec::Vector$int", kObject, K::Array, B::None, B::NewArray},
    {"__AS3__.vec::Vector$uint", kObject, K::Array, B::None, B::NewArray},
    {"__AS3__.vec::Vector$double", kObject, K::Array, B::None, B::NewArray},
    {"String", kObject, K::Object, B::None, B::NewString},
    {"Number", kObject, K::Object, B::None, B::NewNumber},
    {"int", kObject, K::Object, B::None, B::NewInt},
    {"uint", kObject, K::Object, B::None, B::NewUint},
    {"Boolean", kObject, K::Object, B::None, B::NewBoolean},
    {"Math", kObject, K::Object},
    {"Date", kObject, K::Object, B::NewDate},
    {"Error", kObject, K::Object, B::NewError},
    {"TypeError", "Error", K::Object, B::NewError},
    {"ArgumentError", "Error", K::Object, B::NewError},
    {"RangeError", "Error", K::Object, B::NewError},
    {"ReferenceError", "Error", K::Object, B::NewError},
    {"SecurityError", "Error", K::Object, B::NewError},
    {"flash.errors::IOError", "Error", K::Object, B::NewError},
    {"RegExp", kObject, K::Inert},
    {"XML", kObject, K::Inert},
    {"XMLList", kObject, K::Inert},
    {"JSON", kObject, K::Inert},
    {"flash.utils::Dictionary", kObject, K::Object},
    {kDispatcher, kObject, K::Object},
    {kDisplay, kDispatcher, K::Display, B::NewDisplay},
    {kInteractive, kDisplay, K::Display, B::NewDisplay},
    {kContainer, kInteractive, K::Display, B::NewDisplay},
    {"flash.display::Sprite", kContainer, K::Display, B::NewDisplay},
    {"flash.display::MovieClip", "flash.display::Sprite", K::Display, B::NewDisplay},
    {"flash.display::Stage", kContainer, K::Stage},
    {"flash.display::Shape", kDisplay, K::Display, B::NewDisplay},
    {"flash.display::Bitmap", kDisplay, K::Display, B::NewDisplay, B::None, true},
    {"flash.display::SimpleButton", kInteractive, K::Display, B::NewDisplay, B::None, true},
    {"flash.display::Loader", kContainer, K::Display, B::NewDisplay, B::None, true},
    {"flash.text::TextField", kInteractive, K::Display, B::NewDisplay, B::None, true},
    {"flash.display::LoaderInfo", kDispatcher, K::LoaderInfo},
    {"flash.media::Sound", kDispatcher, K::Sound},
    {"flash.media::SoundChannel", kDispatcher, K::SoundChannel},
    {"flash.media::SoundTransform", kObject, K::SoundTransform, B::NewSoundTransform},
    {"flash.media::SoundMixer", kObject, K::Object},
    {kEvent, kObject, K::Event, B::NewEvent},
    {"flash.events::TimerEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::KeyboardEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::MouseEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::FocusEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::TextEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::ErrorEvent", "flash.events::TextEvent", K::Event, B::NewEvent},
    {"flash.events::IOErrorEvent", "flash.events::ErrorEvent", K::Event, B::NewEvent},
    {"flash.events::SecurityErrorEvent", "flash.events::ErrorEvent", K::Event, B::NewEvent},
    {"flash.events::ProgressEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::FullScreenEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::NetStatusEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::TouchEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::GameInputEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::StatusEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::AsyncErrorEvent", "flash.events::ErrorEvent", K::Event, B::NewEvent},
    {"flash.events::UncaughtErrorEvent", "flash.events::ErrorEvent", K::Event, B::NewEvent},
    {"flash.events::ContextMenuEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::HTTPStatusEvent", kEvent, K::Event, B::NewEvent},
    {"flash.events::TransformGestureEvent", kEvent, K::Event, B::NewEvent},
    {"flash.utils::Timer", kDispatcher, K::Timer, B::NewTimer},
    {"flash.geom::Point", kObject, K::Point, B::NewPoint},
    {"flash.geom::Rectangle", kObject, K::Rectangle, B::NewRectangle},
    // Understood, and nothing here depends on them.
    {"flash.display::Graphics", kObject, K::Inert},
    {"flash.display::BitmapData", kObject, K::Inert},
    {"flash.display::StageScaleMode", kObject, K::Inert},
    {"flash.display::StageAlign", kObject, K::Inert},
    {"flash.display::StageQuality", kObject, K::Inert},
    {"flash.display::StageDisplayState", kObject, K::Inert},
    {"flash.display::BlendMode", kObject, K::Inert},
    {"flash.geom::Matrix", kObject, K::Inert},
    {"flash.geom::Matrix3D", kObject, K::Inert},
    {"flash.geom::Vector3D", kObject, K::Inert},
    {"flash.geom::ColorTransform", kObject, K::Inert},
    {"flash.geom::Transform", kObject, K::Inert},
    {"flash.text::TextFormat", kObject, K::Inert},
    {"flash.text::Font", kObject, K::Inert},
    {"flash.text::StyleSheet", kObject, K::Inert},
    {"flash.text::TextFieldAutoSize", kObject, K::Inert},
    {"flash.text::TextFormatAlign", kObject, K::Inert},
    {"flash.text::TextFieldType", kObject, K::Inert},
    {"flash.text::AntiAliasType", kObject, K::Inert},
    {"flash.filters::GlowFilter", kObject, K::Inert},
    {"flash.filters::BlurFilter", kObject, K::Inert},
    {"flash.filters::DropShadowFilter", kObject, K::Inert},
    {"flash.filters::ColorMatrixFilter", kObject, K::Inert},
    {"flash.filters::BevelFilter", kObject, K::Inert},
    {"flash.net::URLRequest", kObject, K::Inert},
    {"flash.net::URLLoader", kDispatcher, K::Inert},
    {"flash.net::URLVariables", kObject, K::Inert},
    {"flash.net::SharedObject", kDispatcher, K::Inert},
    {"flash.net::LocalConnection", kObject, K::Inert},
    {"flash.net::URLRequestMethod", kObject, K::Inert},
    {"flash.net::URLRequestHeader", kObject, K::Inert},
    {"flash.net::URLLoaderDataFormat", kObject, K::Inert},
    {"flash.net::Socket", kObject, K::Inert},
    {"flash.net::XMLSocket", kObject, K::Inert},
    {"flash.net::FileReference", kObject, K::Inert},
    {"flash.net::NetStreamPlayOptions", kObject, K::Inert},
    {"flash.system::SecurityDomain", kObject, K::Inert},
    {"flash.utils::Proxy", kObject, K::Inert},
    {"flash.printing::PrintJob", kObject, K::Inert},
    {"flash.display::StageOrientation", kObject, K::Inert},
    {"flash.display::FrameLabel", kObject, K::Inert},
    {"flash.display::Scene", kObject, K::Inert},
    {"flash.ui::Mouse", kObject, K::Inert},
    {"flash.ui::Keyboard", kObject, K::Inert},
    {"flash.ui::ContextMenu", kObject, K::Inert},
    {"flash.ui::ContextMenuItem", kObject, K::Inert},
    {"flash.ui::Multitouch", kObject, K::Inert},
    {"flash.ui::GameInput", kObject, K::Inert},
    {"flash.system::Capabilities", kObject, K::Inert},
    {"flash.system::Security", kObject, K::Inert},
    {"flash.system::System", kObject, K::Inert},
    {"flash.system::ApplicationDomain", kObject, K::Object},
    {"flash.system::LoaderContext", kObject, K::Inert},
    {"flash.utils::ByteArray", kObject, K::Inert},
    {"flash.external::ExternalInterface", kObject, K::Inert},
    {"flash.display::PixelSnapping", kObject, K::Inert},
    {"flash.display::GradientType", kObject, K::Inert},
    {"flash.display::SpreadMethod", kObject, K::Inert},
    {"flash.display::InterpolationMethod", kObject, K::Inert},
    {"flash.display::LineScaleMode", kObject, K::Inert},
    {"flash.display::CapsStyle", kObject, K::Inert},
    {"flash.display::JointStyle", kObject, K::Inert},
    {"flash.display::BitmapDataChannel", kObject, K::Inert},
    {"flash.filters::DisplacementMapFilter", kObject, K::Inert},
    {"flash.filters::DisplacementMapFilterMode", kObject, K::Inert},
    {"flash.filters::ConvolutionFilter", kObject, K::Inert},
    {"flash.filters::BitmapFilterQuality", kObject, K::Inert},
    {"flash.text::GridFitType", kObject, K::Inert},
    {"flash.ui::MultitouchInputMode", kObject, K::Inert},
    {"flash.ui::KeyLocation", kObject, K::Inert},
    {"flash.ui::GameInputDevice", kObject, K::Inert},
    {"flash.media::Video", kObject, K::Inert},
    {"flash.media::Camera", kObject, K::Inert},
    {"flash.media::Microphone", kObject, K::Inert},
    {"flash.media::SoundLoaderContext", kObject, K::Inert},
    {"flash.media::ID3Info", kObject, K::Inert},
    {"flash.net::NetConnection", kObject, K::Inert},
    {"flash.net::NetStream", kObject, K::Inert},
    {"flash.utils::Endian", kObject, K::Inert},
    {"flash.system::TouchscreenType", kObject, K::Inert},
    {"flash.system::IME", kObject, K::Inert},
};

// One member row. installPlayer makes a Method when call is set, and otherwise an Accessor using
// get and set. It files the member under the class's statics or members according to isStatic.
struct PlayerMember {
    const char* cls;
    const char* name;
    Builtin call = B::None; // a method
    Builtin get = B::None, set = B::None; // an accessor
    // Static members are reached on the class object, as in SoundMixer.stopAll or
    // String.fromCharCode, not on instances.
    bool isStatic = false;
};

// Several names share one builtin. willTrigger uses HasEventListener, framesLoaded uses
// TotalFrames, bytesTotal uses BytesLoaded, and Event.clone uses ValueOf. The name accessor uses
// Name for both get and set, and Name tells the two apart by whether it received an argument.
const PlayerMember kMembers[] = {
    {"Object", "hasOwnProperty", B::HasOwnProperty},
    {"Object", "toString", B::ToString},
    {"Object", "valueOf", B::ValueOf},
    {"Function", "call", B::FunctionCall},
    {"Function", "apply", B::FunctionApply},
    {"Array", "length", B::None, B::ArrayLength, B::SetArrayLength},
    {"Array", "push", B::ArrayPush},
    {"Array", "pop", B::ArrayPop},
    {"Array", "shift", B::ArrayShift},
    {"Array", "unshift", B::ArrayUnshift},
    {"Array", "join", B::ArrayJoin},
    {"Array", "slice", B::ArraySlice},
    {"Array", "concat", B::ArrayConcat},
    {"Array", "splice", B::ArraySplice},
    {"Array", "reverse", B::ArrayReverse},
    {"Array", "indexOf", B::ArrayIndexOf},
    {"Array", "sort", B::ArraySort},
    {"String", "length", B::None, B::StringLength},
    {"String", "charAt", B::StringCharAt},
    {"String", "charCodeAt", B::StringCharCodeAt},
    {"String", "indexOf", B::StringIndexOf},
    {"String", "lastIndexOf", B::StringLastIndexOf},
    {"String", "substr", B::StringSubstr},
    {"String", "substring", B::StringSubstring},
    {"String", "slice", B::StringSlice},
    {"String", "toLowerCase", B::StringToLower},
    {"String", "toUpperCase", B::StringToUpper},
    {"String", "split", B::StringSplit},
    {"String", "fromCharCode", B::StringFromCharCode, B::None, B::None, true},
    {"String", "replace", B::StringReplace},
    {"String", "search", B::StringSearch},
    {"String", "match", B::Inert},
    {"String", "concat", B::StringConcat},
    {"flash.system::ApplicationDomain", "currentDomain", B::None, B::CurrentDomain, B::None, true},
    {"flash.system::ApplicationDomain", "getDefinition", B::GetDefinitionByName},
    {"flash.system::ApplicationDomain", "hasDefinition", B::HasDefinition},
    {"flash.net::SharedObject", "getLocal", B::SharedObjectGetLocal, B::None, B::None, true},
    {kEvent, "clone", B::ValueOf},
    {kEvent, "formatToString", B::Inert},
    {kEvent, "stopPropagation", B::Inert},
    {kEvent, "stopImmediatePropagation", B::Inert},
    {kEvent, "preventDefault", B::Inert},
    {"Error", "getStackTrace", B::Inert},
    {"flash.display::Stage", "invalidate", B::Inert},
    {"flash.display::MovieClip", "currentLabel", B::None, B::Inert},
    {"flash.display::MovieClip", "currentLabels", B::None, B::InertObject},
    {"flash.display::MovieClip", "scenes", B::None, B::InertObject},
    {"Number", "toFixed", B::NumberToFixed},
    {"Date", "getTime", B::DateGetTime},
    {kDispatcher, "addEventListener", B::AddEventListener},
    {kDispatcher, "removeEventListener", B::RemoveEventListener},
    {kDispatcher, "dispatchEvent", B::DispatchEvent},
    {kDispatcher, "hasEventListener", B::HasEventListener},
    {kDispatcher, "willTrigger", B::HasEventListener},
    {kDisplay, "stage", B::None, B::Stage},
    {kDisplay, "root", B::None, B::Root},
    {kDisplay, "parent", B::None, B::Parent},
    {kDisplay, "loaderInfo", B::None, B::LoaderInfo},
    {kDisplay, "name", B::None, B::Name, B::Name},
    {kDisplay, "transform", B::None, B::InertObject},
    {kDisplay, "filters", B::None, B::InertObject, B::Inert},
    {"flash.display::Sprite", "graphics", B::None, B::InertObject},
    {"flash.display::Shape", "graphics", B::None, B::InertObject},
    {"Object", "setPropertyIsEnumerable", B::Inert},
    {"Object", "propertyIsEnumerable", B::HasOwnProperty},
    {"Object", "isPrototypeOf", B::Inert},
    {kContainer, "addChild", B::AddChild},
    {kContainer, "addChildAt", B::AddChildAt},
    {kContainer, "removeChild", B::RemoveChild},
    {kContainer, "removeChildAt", B::RemoveChildAt},
    {kContainer, "numChildren", B::None, B::NumChildren},
    {kContainer, "getChildAt", B::GetChildAt},
    {kContainer, "getChildByName", B::GetChildByName},
    {kContainer, "contains", B::Contains},
    // Understood, and nothing here depends on them: where things are drawn and hit.
    {kContainer, "getChildIndex", B::Inert},
    {kContainer, "setChildIndex", B::Inert},
    {kContainer, "swapChildren", B::Inert},
    {kContainer, "swapChildrenAt", B::Inert},
    {kDisplay, "localToGlobal", B::InertObject},
    {kDisplay, "globalToLocal", B::InertObject},
    {kDisplay, "local3DToGlobal", B::InertObject},
    {kDisplay, "getBounds", B::InertObject},
    {kDisplay, "getRect", B::InertObject},
    {kDisplay, "hitTestObject", B::Inert},
    {kDisplay, "hitTestPoint", B::Inert},
    {"flash.display::Sprite", "startDrag", B::Inert},
    {"flash.display::Sprite", "stopDrag", B::Inert},
    {"flash.display::MovieClip", "play", B::Play},
    {"flash.display::MovieClip", "stop", B::Stop},
    {"flash.display::MovieClip", "gotoAndPlay", B::GotoAndPlay},
    {"flash.display::MovieClip", "gotoAndStop", B::GotoAndStop},
    {"flash.display::MovieClip", "nextFrame", B::NextFrame},
    {"flash.display::MovieClip", "prevFrame", B::PrevFrame},
    {"flash.display::MovieClip", "currentFrame", B::None, B::CurrentFrame},
    {"flash.display::MovieClip", "totalFrames", B::None, B::TotalFrames},
    {"flash.display::MovieClip", "framesLoaded", B::None, B::TotalFrames},
    {"flash.display::MovieClip", "addFrameScript", B::AddFrameScript},
    {"flash.display::Stage", "stageWidth", B::None, B::StageWidth},
    {"flash.display::Stage", "stageHeight", B::None, B::StageHeight},
    {"flash.display::LoaderInfo", "bytesLoaded", B::None, B::BytesLoaded},
    {"flash.display::LoaderInfo", "bytesTotal", B::None, B::BytesLoaded},
    {"flash.display::LoaderInfo", "url", B::None, B::LoaderUrl},
    {"flash.display::LoaderInfo", "content", B::None, B::Root},
    {"flash.media::Sound", "play", B::SoundPlay},
    {"flash.media::Sound", "length", B::None, B::SoundLength},
    {"flash.media::Sound", "load", B::Inert},
    {"flash.media::Sound", "close", B::Inert},
    {"flash.media::SoundChannel", "stop", B::ChannelStop},
    {"flash.media::SoundChannel", "soundTransform", B::None, B::ChannelTransform, B::SetChannelTransform},
    {"flash.media::SoundChannel", "position", B::None, B::ChannelPosition},
    {"flash.media::SoundMixer", "stopAll", B::MixerStopAll, B::None, B::None, true},
    {"flash.media::SoundMixer", "soundTransform", B::None, B::MixerTransform, B::SetMixerTransform, true},
    {"flash.media::SoundMixer", "computeSpectrum", B::Inert, B::None, B::None, true},
    {"flash.utils::Timer", "start", B::TimerStart},
    {"flash.utils::Timer", "stop", B::TimerStop},
    {"flash.utils::Timer", "reset", B::TimerReset},
    {"flash.utils::Timer", "running", B::None, B::TimerRunning},
    {"flash.utils::Timer", "currentCount", B::None, B::TimerCurrentCount},
    {"flash.geom::Point", "length", B::None, B::PointLength},
    {"flash.geom::Point", "distance", B::PointDistance, B::None, B::None, true},
    {"flash.geom::Rectangle", "intersects", B::RectangleIntersects},
    {"flash.geom::Rectangle", "contains", B::RectangleContains},
    {"flash.geom::Rectangle", "right", B::None, B::RectangleRight},
    {"flash.geom::Rectangle", "bottom", B::None, B::RectangleBottom},
};

// The player's functions outside classes.
const std::pair<const char*, Builtin> kFunctions[] = {
    {"trace", B::Trace},
    {"isNaN", B::IsNaN},
    {"isFinite", B::IsFinite},
    {"parseInt", B::ParseInt},
    {"parseFloat", B::ParseFloat},
    {"flash.utils::getTimer", B::GetTimer},
    {"flash.utils::setTimeout", B::SetTimeout},
    {"flash.utils::setInterval", B::SetInterval},
    {"flash.utils::clearTimeout", B::ClearTimeout},
    {"flash.utils::clearInterval", B::ClearTimeout},
    {"flash.utils::getDefinitionByName", B::GetDefinitionByName},
    {"flash.utils::getQualifiedClassName", B::GetQualifiedClassName},
    {"flash.utils::getQualifiedSuperclassName", B::GetQualifiedSuperclassName},
    {"flash.utils::describeType", B::Inert},
    {"flash.net::navigateToURL", B::Inert},
    {"flash.system::fscommand", B::Inert},
    {"flash.net::registerClassAlias", B::Inert},
    {"flash.net::getClassByAlias", B::Inert},
    {"flash.net::sendToURL", B::Inert},
    {"flash.utils::escapeMultiByte", B::ValueOfArgument},
    {"flash.utils::unescapeMultiByte", B::ValueOfArgument},
    {"escape", B::ValueOfArgument},
    {"unescape", B::ValueOfArgument},
    {"encodeURI", B::ValueOfArgument},
    {"decodeURI", B::ValueOfArgument},
    {"encodeURIComponent", B::ValueOfArgument},
    {"decodeURIComponent", B::ValueOfArgument},
};

// Each name becomes a static of Math bound to B::Math. mathCall passes the name itself on to
// language::math.
const char* const kMathFunctions[] = {"abs", "ceil", "floor", "round", "min", "max", "random", "sqrt", "sin",
                                      "cos", "tan", "atan", "atan2", "pow", "exp", "log", "asin", "acos"};

// An event class's constant named in capitals: ENTER_FRAME is "enterFrame", as the player spells
// its event names.
std::optional<std::string> eventName(const std::string& constant) {
    // Only names made of capitals, digits and underscores qualify. Anything else, including the
    // empty string, gives no value, so classConstant answers nullopt.
    if (constant.empty() || !std::all_of(constant.begin(), constant.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    std::string name;
    // upper records that the previous character was '_', so the next character keeps its capital.
    bool upper = false;
    for (char c : constant) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // A character after '_' is kept as it is. A letter otherwise shifts from 'A' to 'a'. A
        // digit lies below 'A', so the added term undoes the shift and the digit passes unchanged.
        // ENTER_FRAME gives "enter", drops '_', keeps 'F', then adds "rame", making "enterFrame".
        // KEY_2 gives "key2".
        name.push_back(upper ? c : static_cast<char>(c - 'A' + 'a' + (c < 'A' ? 'A' - 'a' : 0)));
        upper = false;
    }
    // A trailing '_' is simply dropped, so "MOUSE_" gives "mouse", and "A__B" gives "aB".
    return name;
}

// Reads argument i as a base-10 number. The fallback is used only when the argument is missing or
// undefined, so a null argument goes through toNumber instead.
double arg(const std::vector<Value>& args, std::size_t i, double fallback) {
    return i < args.size() && !args[i].isUndefined() ? avm1::toNumber(args[i], 10) : fallback;
}

// The fraction is bounded to [0, 2], then scaled by kFullLevel and truncated. So 0.75 gives 24576,
// -1 gives 0 and 3 gives 65536.
std::uint32_t level(double fraction) {
    return static_cast<std::uint32_t>(avm1::bounded(fraction, 0.0, 2.0) * kFullLevel);
}

} // namespace

// Builds the global object, every class with its members, the global functions and the constants.
// It ends by caching class ids and inert_, which callBuiltin and the other helpers index, so it
// runs before any of them.
void Avm2Scripts::installPlayer() {
    // The global object is made first. Each class and global function is stored on it under its
    // local name.
    global_ = playerObject(Kind::Object);
    for (const PlayerClass& row : kClasses) {
        ClassDef def;
        def.name = row.name;
        def.kind = row.kind;
        def.constructor = row.constructor;
        def.convert = row.convert;
        // A row of kind Inert counts as quiet even when its own quiet flag is false.
        def.quiet = row.quiet || row.kind == K::Inert;
        if (row.base)
            def.base = classNames_.at(row.base);
        classes_.push_back(std::move(def));
        // A class's index in classes_ is its id. The class object points back through classOf, and
        // def.object records the class object, so either can be found from the other.
        const std::size_t cls = classes_.size() - 1;
        const ObjectId object = playerObject(Kind::Object);
        heap_[object].classOf = cls;
        classes_[cls].object = object;
        // Registering the full name here lets later rows name this class as their base.
        classNames_[row.name] = cls;
        playerGlobals_[row.name] = Value::ofObject(object);
        // rfind(':') gives npos for a name without a colon, and npos + 1 wraps to 0. So "Array"
        // stays "Array", while "flash.display::Sprite" becomes "Sprite".
        const std::string local = std::string(row.name).substr(std::string(row.name).rfind(':') + 1);
        heap_[global_].props[local] = Value::ofObject(object);
    }
    // Members are read only after every class exists, because each row's cls is looked up with
    // classNames_.at.
    for (const PlayerMember& row : kMembers) {
        ClassDef& def = classes_[classNames_.at(row.cls)];
        Member each;
        // A row with a call builtin is a Method even if it also carries get or set builtins.
        each.kind = row.call != B::None ? Member::Kind::Method : Member::Kind::Accessor;
        each.builtin = row.call;
        each.getBuiltin = row.get;
        each.setBuiltin = row.set;
        (row.isStatic ? def.statics : def.members)[row.name] = each;
    }
    // What a display object shows (where, how large, whether seen): plain values here.
    const std::pair<const char*, double> displayValues[] = {{"x", 0}, {"y", 0}, {"z", 0}, {"width", 0}, {"height", 0},
                                                            {"rotation", 0}, {"alpha", 1}, {"scaleX", 1}, {"scaleY", 1},
                                                            {"mouseX", 0}, {"mouseY", 0}};
    // These are plain members carrying only a starting value and no builtin. Scripts read and
    // write them as ordinary values, so assigning x or alpha only stores the number.
    for (const auto& [name, value] : displayValues) {
        Member each;
        each.initial = Value::of(value);
        classes_[classNames_.at(kDisplay)].members[name] = each;
    }
    // The boolean and null-valued display properties follow the same pattern: they are stored and
    // not acted on.
    for (const char* name : {"visible", "mouseEnabled", "mouseChildren", "tabEnabled"}) {
        Member each;
        each.initial = Value::of(true);
        classes_[classNames_.at(kDisplay)].members[name] = each;
    }
    for (const char* name : {"buttonMode", "useHandCursor", "cacheAsBitmap"}) {
        Member each;
        each.initial = Value::of(false);
        classes_[classNames_.at(kDisplay)].members[name] = each;
    }
    for (const char* name : {"mask", "scrollRect", "blendMode", "hitArea", "opaqueBackground"}) {
        Member each;
        each.initial = Value::null();
        classes_[classNames_.at(kDisplay)].members[name] = each;
    }
    // Every Math function is registered as a static method. All of them share one builtin, so the
    // name alone selects the function.
    ClassDef& math = classes_[classNames_.at("Math")];
    for (const char* name : kMathFunctions) {
        Member each;
        each.kind = Member::Kind::Method;
        each.builtin = B::Math; // called by name (see callProp)
        math.statics[name] = each;
    }
    // The constants are plain properties of the Math class object, not statics. Their values come
    // from the M_ macros that <cmath> supplies.
    const std::pair<const char*, double> constants[] = {{"PI", M_PI}, {"E", M_E}, {"SQRT2", M_SQRT2}, {"SQRT1_2", M_SQRT1_2},
                                                        {"LN2", M_LN2}, {"LN10", M_LN10}, {"LOG2E", M_LOG2E}, {"LOG10E", M_LOG10E}};
    for (const auto& [name, value] : constants)
        heap_[math.object].props[name] = Value::of(value);
    // MAX_VALUE and MIN_VALUE are put on the int, uint and Number class objects. MIN_VALUE is
    // -2147483648 for int and 0 for the other two.
    const std::pair<const char*, double> limitsOfInt[] = {{"int", 2147483647.0}, {"uint", 4294967295.0}, {"Number", 1.79769313486231e308}};
    for (const auto& [name, most] : limitsOfInt) {
        heap_[classes_[classNames_.at(name)].object].props["MAX_VALUE"] = Value::of(most);
        heap_[classes_[classNames_.at(name)].object].props["MIN_VALUE"] = Value::of(std::string(name) == "int" ? -2147483648.0 : 0.0);
    }
    // Each global function becomes a callable object. It is reachable by its full name in
    // playerGlobals_ and by its local name on the global object, so "flash.utils::getTimer" is
    // also "getTimer".
    for (const auto& [name, builtin] : kFunctions) {
        Callable function;
        function.builtin = builtin;
        const Value made = newFunction(std::move(function));
        playerGlobals_[name] = made;
        heap_[global_].props[std::string(name).substr(std::string(name).rfind(':') + 1)] = made;
    }
    // NaN, Infinity and undefined are plain values, placed both among the player's globals and on
    // the global object.
    for (const auto& [name, value] : {std::pair<const char*, Value>{"NaN", Value::of(std::nan(""))},
                                      {"Infinity", Value::of(INFINITY)}, {"undefined", Value{}}}) {
        playerGlobals_[name] = value;
        heap_[global_].props[name] = value;
    }
    // These ids are cached for kind checks elsewhere. at throws if a name were missing from
    // kClasses.
    const auto id = [&](const char* name) { return classNames_.at(name); };
    objectClass_ = id("Object");
    arrayClass_ = id("Array");
    functionClass_ = id("Function");
    classClass_ = id("Class");
    stringClass_ = id("String");
    numberClass_ = id("Number");
    booleanClass_ = id("Boolean");
    intClass_ = id("int");
    mathClass_ = id("Math");
    buttonClass_ = id("flash.display::SimpleButton");
    uintClass_ = id("uint");
    movieClipClass_ = id("flash.display::MovieClip");
    channelClass_ = id("flash.media::SoundChannel");
    transformClass_ = id("flash.media::SoundTransform");
    eventClass_ = id(kEvent);
    stageClass_ = id("flash.display::Stage");
    loaderInfoClass_ = id("flash.display::LoaderInfo");
    // inert_ is one shared object. Every InertObject builtin returns it, so graphics, transform,
    // getBounds and the rest all hand back the same object.
    inert_ = playerObject(Kind::Inert);
}

// Only Event-kind classes answer. Any all-capitals name then becomes its event string:
// MouseEvent.CLICK gives "click", and Event.ADDED_TO_STAGE gives "addedToStage". Other classes and
// other names give nullopt.
std::optional<Value> Avm2Scripts::classConstant(std::size_t cls, const std::string& name) const {
    if (classes_[cls].kind != Kind::Event)
        return std::nullopt;
    const auto made = eventName(name);
    return made ? std::optional<Value>(Value::of(*made)) : std::nullopt;
}

double Avm2Scripts::nextRandom() {
    // A 64-bit linear congruential step. Unsigned overflow wraps it modulo 2^64.
    random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Shifting right by 11 keeps the top 53 bits. Dividing by 9007199254740992, which is 2^53,
    // gives a double in [0, 1) that is exactly representable.
    return static_cast<double>(random_ >> 11) / 9007199254740992.0;
}

// Handles first the builtins that need no heap object, then hands the rest to helpers by ranges of
// the Builtin enumeration.
Value Avm2Scripts::callBuiltin(Builtin builtin, const Value& self, std::vector<Value>& args) {
    // A missing argument reads as undefined.
    const auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
    // object is true only when self names an existing heap slot. The sound and display helpers
    // index heap_ through self and rely on this check.
    const bool object = self.isObject() && self.object < heap_.size();
    switch (builtin) {
    case B::None:
    case B::Inert:
    // Trace prints nothing here, and returns undefined like the other do-nothing builtins.
    case B::Trace: return {};
    case B::InertObject: return Value::ofObject(inert_);
    // Object(x) gives x back when x is already an object. Otherwise it makes a fresh Object, taken
    // as the last heap slot, or gives undefined when newObject fails.
    case B::NewObject: return at(0).isObject() ? at(0) : (newObject(Kind::Object, objectClass_) ? Value::ofObject(static_cast<ObjectId>(heap_.size() - 1)) : Value{});
    case B::NewArray:
        // One number argument makes that many undefined slots, bounded to [0, kMostItems] and
        // truncated. Array(3) gives three slots, Array(-1) gives none and Array(5e6) gives
        // 1048576. Any other argument list becomes the items.
        if (args.size() == 1 && args[0].type == Value::Type::Number)
            return newArray(std::vector<Value>(static_cast<std::size_t>(avm1::bounded(args[0].number, 0, kMostItems))));
        return newArray(args);
    case B::NewString: return Value::of(args.empty() ? std::string{} : text(args[0]));
    case B::NewNumber: return Value::of(args.empty() ? 0.0 : number(args[0]));
    // toInt32 wraps, so int(4294967297) gives 1. uint then reinterprets the 32 bits, so uint(-1)
    // gives 4294967295.
    case B::NewInt: return Value::of(static_cast<double>(avm1::toInt32(args.empty() ? 0.0 : number(args[0]))));
    case B::NewUint: return Value::of(static_cast<double>(static_cast<std::uint32_t>(avm1::toInt32(args.empty() ? 0.0 : number(args[0])))));
    case B::NewBoolean: return Value::of(!args.empty() && truth(args[0]));
    case B::NewError:
        // The message is the first argument as text, or empty when none is given.
        setProp(self, "message", Value::of(args.empty() ? std::string{} : text(args[0])));
        return {};
    // time is the origin plus whole elapsed milliseconds. A clock at 441000 samples gives 10000 ms
    // after the origin.
    case B::NewDate: setProp(self, "time", Value::of(kDateOrigin + std::floor(static_cast<double>(stage_->now()) / kSamplesPerMs))); return {};
    case B::DateGetTime: return getProp(self, "time");
    case B::NewDisplay: return {};
    case B::NewSoundTransform:
        // volume defaults to 1 and pan to 0 when missing or undefined. Neither is bounded here;
        // setChannelLevels bounds pan when the transform is applied.
        setProp(self, "volume", Value::of(arg(args, 0, 1)));
        setProp(self, "pan", Value::of(arg(args, 1, 0)));
        return {};
    case B::NewEvent:
        // type is the first argument as text and bubbles the second argument's truth. A missing
        // type becomes whatever text makes of undefined.
        setProp(self, "type", Value::of(text(at(0))));
        setProp(self, "bubbles", Value::of(truth(at(1))));
        return {};
    case B::NewTimer:
        if (object) {
            // The delay in milliseconds is bounded to [0, 1e9] and the repeat count to [0, 4e9].
            // Both go into heap fields, which TimerStart reads, and into visible properties.
            heap_[self.object].delay = avm1::bounded(arg(args, 0, 0), 0, 1e9);
            heap_[self.object].repeat = static_cast<std::uint32_t>(avm1::bounded(arg(args, 1, 0), 0, 4e9));
            setProp(self, "delay", Value::of(heap_[self.object].delay));
            setProp(self, "repeatCount", Value::of(static_cast<double>(heap_[self.object].repeat)));
        }
        return {};
    case B::NewPoint:
        setProp(self, "x", Value::of(arg(args, 0, 0)));
        setProp(self, "y", Value::of(arg(args, 1, 0)));
        return {};
    case B::NewRectangle:
        // x, y, width and height come from arguments 0 to 3, each 0 when missing.
        for (std::size_t i = 0; i < 4; ++i)
            setProp(self, std::array<const char*, 4>{"x", "y", "width", "height"}[i], Value::of(arg(args, i, 0)));
        return {};
    // Converts the sample clock to whole milliseconds: 44100 samples give 1000.
    case B::GetTimer: return Value::of(std::floor(static_cast<double>(stage_->now()) / kSamplesPerMs));
    case B::SetTimeout: return setTimeout(args, false);
    case B::SetInterval: return setTimeout(args, true);
    case B::ClearTimeout: {
        const double id = number(at(0));
        // clearTimeout and clearInterval share this builtin. Every timeout with the given id is
        // removed, and an unknown id removes nothing.
        std::erase_if(timeouts_, [id](const Timeout& each) { return each.id == id; });
        return {};
    }
    case B::GetDefinitionByName: {
        std::string name = text(at(0));
        // A dotted name gets its last dot turned into "::", so "flash.display.Sprite" looks up
        // "flash.display::Sprite". Names already holding "::", and names without a dot, are used
        // as they are.
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && name.find("::") == std::string::npos)
            name.replace(dot, 1, "::");
        if (const auto cls = classNamed(name))
            return Value::ofObject(classes_[*cls].object);
        // An unknown name is reported through notUnderstood and yields null rather than throwing.
        notUnderstood("getDefinitionByName");
        return Value::null();
    }
    case B::GetQualifiedClassName:
    case B::GetQualifiedSuperclassName: {
        // classOfValue is tried first. Failing that, an object's own class is used, then the class
        // standing for a primitive.
        std::optional<std::size_t> cls = classOfValue(at(0));
        if (!cls)
            cls = at(0).isObject() && at(0).object < heap_.size() ? heap_[at(0).object].cls : primitiveClass(at(0));
        // The superclass is one step up the base chain. Object has no base, so it gives null.
        if (cls && builtin == B::GetQualifiedSuperclassName)
            cls = classes_[*cls].base;
        return cls ? Value::of(classes_[*cls].name) : Value::null();
    }
    case B::IsNaN: return Value::of(std::isnan(number(at(0))));
    case B::IsFinite: return Value::of(std::isfinite(number(at(0))));
    case B::ParseInt: {
        const std::string digits = text(at(0));
        // The radix is bounded to [0, 36], and anything below 2 means 10. strtoll skips leading
        // space, takes a sign, and stops at the first invalid digit. So "42px" gives 42, ("ff",
        // 16) gives 255, and "px" gives NaN because end never moved.
        const int radix = static_cast<int>(avm1::bounded(arg(args, 1, 10), 0, 36));
        char* end = nullptr;
        const long long value = std::strtoll(digits.c_str(), &end, radix >= 2 ? radix : 10);
        return Value::of(end == digits.c_str() ? std::nan("") : static_cast<double>(value));
    }
    case B::ParseFloat: {
        const std::string digits = text(at(0));
        char* end = nullptr;
        // strtod reads the longest number at the front: "3.5kg" gives 3.5, and "" or "kg" give
        // NaN.
        const double value = std::strtod(digits.c_str(), &end);
        return Value::of(end == digits.c_str() ? std::nan("") : value);
    }
    case B::HasOwnProperty: {
        // Declared variables and accessors are an instance's own properties too.
        const std::string name = text(at(0));
        // Checks the object's own properties, then the members of its class. A non-object self
        // always answers false.
        return Value::of(object && (heap_[self.object].props.contains(name) || (heap_[self.object].cls && member(*heap_[self.object].cls, name))));
    }
    case B::ToString:
        // A number with a radix goes through numberInRadix, so (255).toString(16) is written in
        // base 16. Every other self is converted with text.
        if (self.type == Value::Type::Number)
            return Value::of(language::numberInRadix(self.number, arg(args, 0, 10)));
        return Value::of(text(self));
    // Event.clone also lands here, so it returns the same event object, not a copy.
    case B::ValueOf: return self;
    // escape, encodeURI and their kin return their argument as text, without changing it.
    case B::ValueOfArgument: return Value::of(text(at(0)));
    case B::CurrentDomain: {
        // Each read of currentDomain makes a new ApplicationDomain object.
        const std::size_t domain = classNames_.at("flash.system::ApplicationDomain");
        const auto made = newObject(Kind::Object, domain);
        return made ? Value::ofObject(*made) : Value{};
    }
    case B::HasDefinition: {
        std::string name = text(at(0));
        // Converts the name the same way as getDefinitionByName, then only reports whether a class
        // answers to it.
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && name.find("::") == std::string::npos)
            name.replace(dot, 1, "::");
        return Value::of(classNamed(name).has_value());
    }
    case B::SharedObjectGetLocal: {
        // A store that keeps nothing: what a game saved last time is not there.
        const auto made = newObject(Kind::Inert, classNames_.at("flash.net::SharedObject"));
        const auto data = newObject(Kind::Object, objectClass_);
        if (!made || !data)
            return {};
        // data starts as an empty Object, and values a script stores there go no further than this
        // object.
        heap_[*made].props["data"] = Value::ofObject(*data);
        return Value::ofObject(*made);
    }
    // self is the function, the first argument is the this value, and the rest are the arguments.
    // So f.call(o, 1, 2) calls f with this o and the arguments 1 and 2.
    case B::FunctionCall: return callValue(self, at(0), args.size() > 1 ? std::vector<Value>(args.begin() + 1, args.end()) : std::vector<Value>{});
    case B::FunctionApply:
        // Spreads the items of the heap object given second, whatever its kind. A non-object there
        // passes no arguments.
        return callValue(self, at(0), at(1).isObject() && at(1).object < heap_.size() ? heap_[at(1).object].items : std::vector<Value>{});
    default: break;
    }
    // These range tests rely on the Builtin enumeration's order. The array, string and number
    // builtins must lie between ArrayLength and NumberToFixed, and the listener builtins between
    // AddEventListener and HasEventListener. Reordering the enumeration sends builtins to the
    // wrong helper.
    if (builtin >= B::ArrayLength && builtin <= B::NumberToFixed)
        return valueCall(builtin, self, args);
    if (builtin >= B::AddEventListener && builtin <= B::HasEventListener)
        return eventCall(builtin, self, args);
    // soundCall and displayCall take a bare ObjectId and index heap_ directly, so they are reached
    // only with a live object. Otherwise the result is undefined.
    if (!object)
        return {};
    if (builtin >= B::SoundPlay && builtin <= B::TimerCurrentCount)
        return soundCall(builtin, self.object, args);
    // Every builtin left over goes to displayCall, whose default case returns undefined.
    return displayCall(builtin, self.object, args);
}

// Every argument is converted to a number. nextRandom is drawn only for "random", so other
// functions leave the sequence where it is. A name that language::math does not answer gives
// undefined.
Value Avm2Scripts::mathCall(const std::string& name, std::vector<Value>& args) {
    std::vector<double> numbers;
    for (const Value& each : args)
        numbers.push_back(number(each));
    const auto result = language::math(name, numbers, name == "random" ? nextRandom() : 0);
    return result ? Value::of(*result) : Value{};
}

// Arrays, strings and numbers.
Value Avm2Scripts::valueCall(Builtin builtin, const Value& self, std::vector<Value>& args) {
    const auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
    const auto nan = std::nan("");
    // A NaN index becomes 0 and others truncate toward zero. charAt(1.9) reads index 1, and
    // charAt(-0.5) reads index 0.
    const auto whole = [](double index) { return std::isnan(index) ? 0.0 : std::trunc(index); }; // as AS3 takes an index
    // Every string builtin, fromCharCode and toFixed follow StringLength in the enumeration, so
    // all take this branch and self is turned to text first.
    if (builtin >= B::StringLength) {
        const std::string own = text(self);
        // Lengths and positions count the bytes of the std::string that text returns.
        const double length = static_cast<double>(own.size());
        switch (builtin) {
        case B::StringLength: return Value::of(static_cast<double>(own.size()));
        case B::StringCharAt: return Value::of(language::charAt(own, whole(arg(args, 0, 0))));
        case B::StringCharCodeAt: return Value::of(language::charCodeAt(own, whole(arg(args, 0, 0))));
        case B::StringIndexOf:
        case B::StringLastIndexOf: {
            const bool last = builtin == B::StringLastIndexOf;
            // lastIndexOf searches back from the string's length and indexOf forward from 0,
            // unless a start is given.
            return Value::of(language::indexOf(own, text(at(0)), arg(args, 1, last ? length : 0), last));
        }
        case B::StringSubstr: return Value::of(language::substr(own, arg(args, 0, 0), arg(args, 1, length)));
        case B::StringSubstring: return Value::of(language::substring(own, arg(args, 0, 0), arg(args, 1, length)));
        case B::StringSlice: {
            // sliceRange resolves the two bounds against the length. The substring runs from
            // `from` up to, but not including, `to`.
            const auto [from, to] = language::sliceRange(arg(args, 0, 0), arg(args, 1, length), own.size());
            return Value::of(own.substr(from, to - from));
        }
        case B::StringToLower:
        case B::StringToUpper: return Value::of(language::changeCase(own, builtin == B::StringToUpper));
        case B::StringSplit: {
            std::vector<Value> pieces;
            // Without a separator the result is a one-item array holding the whole string. The
            // item limit defaults to kMostItems.
            if (at(0).isUndefined())
                pieces.push_back(Value::of(own));
            else
                for (std::string& piece : language::split(own, text(at(0)), static_cast<std::size_t>(arg(args, 1, kMostItems))))
                    pieces.push_back(Value::of(std::move(piece)));
            return newArray(std::move(pieces));
        }
        case B::StringReplace:
        case B::StringSearch: {
            // A pattern given as text (a regular expression finds nothing here).
            if (at(0).type != Value::Type::String)
                return builtin == B::StringReplace ? Value::of(own) : Value::of(-1.0);
            const std::size_t found = own.find(at(0).string);
            if (builtin == B::StringSearch)
                return Value::of(found == std::string::npos ? -1.0 : static_cast<double>(found));
            if (found == std::string::npos)
                return Value::of(own);
            std::string replaced = own;
            // Only the first occurrence is replaced: "a-b-c".replace("-", "+") gives "a+b-c". A
            // replacement given as an object, such as a function, inserts empty text.
            replaced.replace(found, at(0).string.size(), at(1).isObject() ? std::string{} : text(at(1)));
            return Value::of(std::move(replaced));
        }
        case B::StringConcat: {
            std::string joined = own;
            for (const Value& each : args)
                joined += text(each);
            // The joined text is cut to limits_.stringLength characters.
            if (joined.size() > limits_.stringLength)
                joined.resize(limits_.stringLength);
            return Value::of(std::move(joined));
        }
        case B::StringFromCharCode: {
            std::vector<double> codes;
            for (const Value& each : args)
                codes.push_back(number(each));
            return Value::of(language::fromCharCodes(codes));
        }
        case B::NumberToFixed: {
            char written[64];
            // Digits are bounded to [0, 20] and the value to ±1e21, so the printed text fits the
            // 64-byte buffer. (3.14159).toFixed(2) gives "3.14", rounded as printf rounds.
            std::snprintf(written, sizeof written, "%.*f", static_cast<int>(avm1::bounded(arg(args, 0, 0), 0, 20)),
                          avm1::bounded(number(self), -1e21, 1e21));
            return Value::of(std::string(written));
        }
        default: return {};
        }
    }
    // The array builtins need an Array-kind heap object. Vectors are made with K::Array and
    // qualify; any other self gives undefined.
    if (!self.isObject() || self.object >= heap_.size() || heap_[self.object].kind != Kind::Array)
        return {};
    std::vector<Value>& items = heap_[self.object].items;
    const double n = static_cast<double>(items.size());
    switch (builtin) {
    case B::ArrayLength: return Value::of(n);
    // Setting length to 2 truncates; setting it to 5 pads with undefined. It is bounded to [0,
    // kMostItems], and with no argument the length stays n.
    case B::SetArrayLength: items.resize(static_cast<std::size_t>(avm1::bounded(arg(args, 0, n), 0, kMostItems))); return {};
    case B::ArrayPush:
    case B::ArrayUnshift:
        // When the new items would pass kMostItems nothing is added, but the current length is
        // still returned.
        if (items.size() + args.size() <= kMostItems)
            items.insert(builtin == B::ArrayPush ? items.end() : items.begin(), args.begin(), args.end());
        return Value::of(static_cast<double>(items.size()));
    case B::ArrayPop:
    case B::ArrayShift: {
        // Popping or shifting an empty array gives undefined.
        if (items.empty())
            return {};
        Value taken = builtin == B::ArrayPop ? items.back() : items.front();
        items.erase(builtin == B::ArrayPop ? items.end() - 1 : items.begin());
        return taken;
    }
    case B::ArrayJoin: {
        // The separator defaults to ",". Null and undefined items write nothing, so [1, null,
        // 2].join() gives "1,,2".
        const std::string separator = at(0).isUndefined() ? std::string(",") : text(at(0));
        // Works on a copy, so the loop does not depend on items staying unchanged while each
        // element is turned to text.
        const std::vector<Value> copy = items;
        std::string joined;
        // Stops taking items once joined reaches limits_.stringLength, so the result can pass that
        // length by at most one piece.
        for (std::size_t i = 0; i < copy.size() && joined.size() < limits_.stringLength; ++i)
            joined += (i > 0 ? separator : std::string{}) + (copy[i].isNullish() ? std::string{} : text(copy[i]));
        return Value::of(std::move(joined));
    }
    case B::ArraySlice: {
        // Missing bounds are passed as NaN for sliceRange to resolve against the array's size.
        const auto [from, to] = language::sliceRange(arg(args, 0, nan), arg(args, 1, nan), items.size());
        return newArray(std::vector<Value>(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to)));
    }
    case B::ArrayConcat: {
        std::vector<Value> joined = items;
        for (const Value& each : args) {
            if (each.isObject() && each.object < heap_.size() && heap_[each.object].kind == Kind::Array)
                joined.insert(joined.end(), heap_[each.object].items.begin(), heap_[each.object].items.end());
            else
                joined.push_back(each);
            if (joined.size() > kMostItems)
                joined.resize(kMostItems);
        }
        return newArray(std::move(joined));
    }
    case B::ArraySplice: {
        // The start is resolved by sliceRange with n as the end. The count defaults to everything
        // after the start and is bounded to what remains. [a,b,c,d].splice(1, 2) removes and
        // returns b and c; splice(1) removes b, c and d.
        const auto [from, end] = language::sliceRange(arg(args, 0, 0), n, items.size());
        const auto count = static_cast<std::size_t>(avm1::bounded(arg(args, 1, static_cast<double>(end - from)), 0, static_cast<double>(end - from)));
        std::vector<Value> removed(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(from + count));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(from + count));
        // New items come from argument 2 onward. They are skipped when they would pass the cap,
        // even though the removal has already happened.
        if (args.size() > 2 && items.size() + args.size() <= kMostItems)
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(from), args.begin() + 2, args.end());
        return newArray(std::move(removed));
    }
    // Reverses in place and returns the same array.
    case B::ArrayReverse: std::reverse(items.begin(), items.end()); return self;
    case B::ArraySort: {
        // By a comparison function when given (bounded like every call), else as text.
        std::vector<Value> sorted = items;
        const Value compare = at(0);
        language::mergeSort(sorted, [&](const Value& x, const Value& y) {
            // A callable compare puts x first when it returns a negative number. Once aborted_ is
            // set every comparison answers false, so the sort finishes without running more
            // script.
            if (compare.isObject() && heap_[compare.object].callable)
                return !aborted_ && number(callValue(compare, Value{}, {x, y})) < 0;
            // Without a callable compare the items are ordered as text, so [10, 9].sort() stays
            // [10, 9] because "10" comes before "9".
            return text(x) < text(y);
        });
        heap_[self.object].items = std::move(sorted);
        return self;
    }
    case B::ArrayIndexOf: {
        // The start is bounded to [0, n], and items must be strictly equal: [1, "1"].indexOf("1")
        // gives 1.
        for (std::size_t i = static_cast<std::size_t>(avm1::bounded(arg(args, 1, 0), 0, n)); i < items.size(); ++i)
            if (equalsStrictly(items[i], at(0)))
                return Value::of(static_cast<double>(i));
        return Value::of(-1.0);
    }
    default: return {};
    }
}

// Listeners and events.
Value Avm2Scripts::eventCall(Builtin builtin, const Value& self, std::vector<Value>& args) {
    // The listener builtins need self to be an object. The type is the first argument as text, and
    // the listener is the second.
    if (!self.isObject())
        return {};
    const std::string type = args.empty() ? std::string{} : text(args[0]);
    const Value function = args.size() > 1 ? args[1] : Value{};
    switch (builtin) {
    case B::AddEventListener: {
        // A listener must be an object, and the total across all objects is capped at
        // limits_.timers * 100.
        if (!function.isObject() || listenerCount_ >= limits_.timers * 100)
            return {};
        std::vector<Listener>& own = listeners_[self.object];
        // Adding the same function for the same type again is ignored, so it stays registered
        // once.
        for (const Listener& each : own)
            if (each.type == type && equalsStrictly(each.function, function))
                return {};
        // An object enters frameListeners_ only with its first enterFrame listener, so it appears
        // there once.
        if (type == "enterFrame" && std::none_of(own.begin(), own.end(), [](const Listener& each) { return each.type == "enterFrame"; }))
            frameListeners_.push_back(self.object);
        own.push_back({type, function});
        ++listenerCount_;
        return {};
    }
    case B::RemoveEventListener: {
        const auto own = listeners_.find(self.object);
        if (own == listeners_.end())
            return {};
        // erase_if returns how many listeners were removed, which keeps listenerCount_ in step
        // with listeners_.
        listenerCount_ -= std::erase_if(own->second, [&](const Listener& each) {
            return each.type == type && equalsStrictly(each.function, function);
        });
        if (type == "enterFrame")
            forgetFrameListener(self.object);
        // An object left with no listeners loses its entry, so HasEventListener finds nothing for
        // it.
        if (own->second.empty())
            listeners_.erase(own);
        return {};
    }
    case B::HasEventListener: {
        const auto own = listeners_.find(self.object);
        // Only this object's own listeners of the type count; willTrigger answers the same way.
        return Value::of(own != listeners_.end() &&
                         std::any_of(own->second.begin(), own->second.end(), [&](const Listener& each) { return each.type == type; }));
    }
    case B::DispatchEvent: {
        const Value event = args.empty() ? Value{} : args[0];
        // A non-object event is refused with false.
        if (!event.isObject())
            return Value::of(false);
        // The type is read from the event's own "type" property. dispatch receives the target
        // object and the event object.
        dispatch(self.object, text(getProp(event, "type")), event.object);
        return Value::of(true);
    }
    default: return {};
    }
}

// Sounds, channels, the mixer and timers.
Value Avm2Scripts::soundCall(Builtin builtin, ObjectId self, std::vector<Value>& args) {
    switch (builtin) {
    case B::SoundPlay: {
        std::optional<std::uint16_t> sound;
        // The sound to play comes from the first class up the base chain that has a character.
        for (std::optional<std::size_t> cls = heap_[self].cls; cls && !sound; cls = classes_[*cls].base)
            sound = classes_[*cls].character;
        // With no character, or when no channel can be made, play returns null.
        const auto channel = newObject(Kind::SoundChannel, channelClass_);
        if (!sound || !channel)
            return Value::null(); // a sound with nothing loaded plays nothing
        // The start in milliseconds; loops counts the times played (0 plays once).
        const auto offset = static_cast<std::uint64_t>(avm1::bounded(arg(args, 0, 0), 0, 1e9) * kSamplesPerMs);
        // The loop count is bounded to at least 1.
        const auto times = static_cast<std::uint32_t>(avm1::bounded(arg(args, 1, 0), 1, 4e9));
        // started records the sample clock for position.
        heap_[*channel].started = stage_->now();
        heap_[*channel].cue = stage_->startSound(*sound, kMainTimeline, offset, times);
        // Without a cue the channel is still returned. It is never linked to a cue, so stop does
        // nothing and transforms are only stored.
        if (heap_[*channel].cue) {
            // cueChannels_ maps a cue back to the channel object that plays it.
            cueChannels_[*heap_[*channel].cue] = *channel;
            if (args.size() > 2 && args[2].isObject())
                setChannelLevels(*channel, args[2]);
        }
        return Value::ofObject(*channel);
    }
    case B::SoundLength: {
        std::optional<std::uint16_t> sound;
        for (std::optional<std::size_t> cls = heap_[self].cls; cls && !sound; cls = classes_[*cls].base)
            sound = classes_[*cls].character;
        const auto samples = sound ? stage_->soundLength(*sound) : std::nullopt;
        // The length is in whole milliseconds, or 0 when no sound or length is known.
        return Value::of(samples ? std::floor(static_cast<double>(*samples) / kSamplesPerMs) : 0.0);
    }
    case B::ChannelStop:
        // Stopping a channel without a cue does nothing.
        if (heap_[self].cue)
            stage_->stopCue(*heap_[self].cue);
        return {};
    case B::ChannelTransform:
    case B::MixerTransform: {
        const auto made = newObject(Kind::SoundTransform, transformClass_);
        if (!made)
            return {};
        const bool mixer = builtin == B::MixerTransform;
        // Each read builds a new SoundTransform. For a channel it uses the stored " volume" and "
        // pan" (defaults 1 and 0); for the mixer it uses mixerVolume_ and mixerPan_. Changing the
        // returned object alters nothing until it is assigned back.
        heap_[*made].props["volume"] = Value::of(mixer ? mixerVolume_ : heap_[self].props.contains(" volume") ? number(heap_[self].props[" volume"]) : 1.0);
        heap_[*made].props["pan"] = Value::of(mixer ? mixerPan_ : heap_[self].props.contains(" pan") ? number(heap_[self].props[" pan"]) : 0.0);
        return Value::ofObject(*made);
    }
    case B::SetChannelTransform:
        if (!args.empty() && args[0].isObject())
            setChannelLevels(self, args[0]);
        return {};
    case B::SetMixerTransform:
        if (!args.empty() && args[0].isObject()) {
            // A NaN volume means 1 and a NaN pan means 0. Pan is bounded to [-1, 1]; volume is
            // bounded only later, by level().
            const double volume = number(getProp(args[0], "volume")), pan = number(getProp(args[0], "pan"));
            mixerVolume_ = std::isnan(volume) ? 1 : volume;
            mixerPan_ = std::isnan(pan) ? 0 : avm1::bounded(pan, -1, 1);
            // Pan lowers one side only. Volume 1 with pan 0.5 gives a first level of 16384 and a
            // second of 32768; pan -0.5 swaps them.
            stage_->setLevels(kMainTimeline, level(mixerVolume_ * (mixerPan_ > 0 ? 1 - mixerPan_ : 1)),
                              level(mixerVolume_ * (mixerPan_ < 0 ? 1 + mixerPan_ : 1)));
        }
        return {};
    case B::ChannelPosition:
        // The milliseconds since play started. The value keeps growing after the channel stops.
        return Value::of(std::floor(static_cast<double>(stage_->now() - heap_[self].started) / kSamplesPerMs));
    // Stops every sound.
    case B::MixerStopAll: stage_->stopSounds(std::nullopt, std::nullopt); return {};
    case B::TimerStart:
        // start only acts when the timer is not running. It sets due to now plus the delay in
        // samples, with at least 1 ms: a delay of 1000 ms gives 44100 samples later.
        if (!heap_[self].due) {
            heap_[self].due = stage_->now() + static_cast<std::uint64_t>(std::max(heap_[self].delay, 1.0) * kSamplesPerMs);
            // timers_ holds each timer once, even across several starts.
            if (std::find(timers_.begin(), timers_.end(), self) == timers_.end())
                timers_.push_back(self);
        }
        return {};
    // stop clears due but keeps count, while reset also sets count back to 0. running reports
    // whether due is set.
    case B::TimerStop: heap_[self].due.reset(); return {};
    case B::TimerReset:
        heap_[self].due.reset();
        heap_[self].count = 0;
        return {};
    case B::TimerRunning: return Value::of(heap_[self].due.has_value());
    case B::TimerCurrentCount: return Value::of(static_cast<double>(heap_[self].count));
    default: return {};
    }
}

void Avm2Scripts::setChannelLevels(ObjectId channel, const Value& transform) {
    const double volume = number(getProp(transform, "volume")), pan = number(getProp(transform, "pan"));
    const double v = std::isnan(volume) ? 1 : volume, p = std::isnan(pan) ? 0 : avm1::bounded(pan, -1, 1);
    // The values are kept under keys beginning with a space, where ChannelTransform reads them
    // back.
    heap_[channel].props[" volume"] = Value::of(v);
    heap_[channel].props[" pan"] = Value::of(p);
    if (heap_[channel].cue)
        stage_->setCueLevels(*heap_[channel].cue, level(v * (p > 0 ? 1 - p : 1)), level(v * (p < 0 ? 1 + p : 1)));
}

// Argument 0 is the function, argument 1 the delay in milliseconds, and the rest are passed to the
// call. A non-object function, or too many pending timeouts, gives 0 and schedules nothing.
Value Avm2Scripts::setTimeout(std::vector<Value>& args, bool repeat) {
    if (args.empty() || !args[0].isObject() || timeouts_.size() >= limits_.timers)
        return Value::of(0.0);
    // The delay is bounded to [0, 1e9], raised to at least 1 ms, then turned into whole samples: 0
    // gives 44, and 100 gives 4410.
    const auto every = static_cast<std::uint64_t>(std::max(1.0, avm1::bounded(arg(args, 1, 0), 0, 1e9)) * kSamplesPerMs);
    Timeout timeout;
    // Each timeout gets the next id from nextTimeout_.
    timeout.id = nextTimeout_++;
    timeout.due = stage_->now() + every;
    // An every of 0 marks a one-shot timeout; an interval repeats at the same period.
    timeout.every = repeat ? every : 0;
    timeout.function = args[0];
    if (args.size() > 2)
        timeout.args.assign(args.begin() + 2, args.end());
    timeouts_.push_back(std::move(timeout));
    return Value::of(static_cast<double>(timeouts_.back().id));
}

// The display list and timelines.
Value Avm2Scripts::displayCall(Builtin builtin, ObjectId self, std::vector<Value>& args) {
    const auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Value{}; };
    const std::optional<InstanceId> clip = heap_[self].clip;
    const auto objectOrNull = [](std::optional<ObjectId> object) { return object ? Value::ofObject(*object) : Value::null(); };
    switch (builtin) {
    // stage and root are given only while self's parent chain reaches the stage object or root.
    // Otherwise they are null.
    case B::Stage: return objectOrNull(onStage(self) ? stageObject_ : std::nullopt);
    case B::Root: return objectOrNull(onStage(self) ? root_ : std::nullopt);
    case B::Parent: return objectOrNull(heap_[self].parent);
    // Every display object answers with the same loaderInfo_.
    case B::LoaderInfo: return objectOrNull(loaderInfo_);
    case B::Name:
        // The Name builtin serves both the getter and the setter, telling them apart by whether it
        // received an argument. The name is stored under " name".
        if (!args.empty()) {
            heap_[self].props[" name"] = Value::of(text(args[0]));
            return {};
        }
        if (const auto named = heap_[self].props.find(" name"); named != heap_[self].props.end())
            return named->second;
        // Without a stored name, a clip-backed object takes its timeline name from the stage, and
        // any other object takes "instance".
        return Value::of(clip ? stage_->nameOf(*clip) : std::string("instance"));
    case B::AddChild:
    // addChildAt shares addChild, which appends the child after the others.
    case B::AddChildAt: return addChild(self, at(0));
    case B::RemoveChild:
        // removeChild returns its argument even when it was not a child.
        if (at(0).isObject())
            removeChild(self, at(0).object);
        return at(0);
    case B::RemoveChildAt: {
        const double index = arg(args, 0, 0);
        // Copies the children, because removeChild changes the list and runs listeners.
        const std::vector<ObjectId> children = heap_[self].children;
        // An out-of-range index gives undefined and removes nothing.
        if (index < 0 || index >= static_cast<double>(children.size()))
            return {};
        removeChild(self, children[static_cast<std::size_t>(index)]);
        return Value::ofObject(children[static_cast<std::size_t>(index)]);
    }
    case B::NumChildren: return Value::of(static_cast<double>(heap_[self].children.size()));
    case B::GetChildAt: {
        const double index = arg(args, 0, 0);
        const std::vector<ObjectId>& children = heap_[self].children;
        // An out-of-range index gives null.
        return index >= 0 && index < static_cast<double>(children.size()) ? Value::ofObject(children[static_cast<std::size_t>(index)]) : Value::null();
    }
    case B::GetChildByName: {
        const std::string name = text(at(0));
        // Children added by script are searched first by name; then, for a clip, the children the
        // timeline placed are searched.
        const std::vector<ObjectId> children = heap_[self].children;
        std::vector<Value> none;
        for (ObjectId child : children)
            if (text(displayCall(B::Name, child, none)) == name)
                return Value::ofObject(child);
        if (const auto placed = clip ? stage_->childNamed(*clip, name) : std::nullopt)
            return Value::ofObject(objectOfClip(*placed));
        return Value::null();
    }
    case B::Contains: {
        // Walks up from the argument through its parents, so a container also contains itself.
        for (std::optional<ObjectId> up = at(0).isObject() ? std::optional<ObjectId>(at(0).object) : std::nullopt; up; up = heap_[*up].parent)
            if (*up == self)
                return Value::of(true);
        return Value::of(false);
    }
    case B::Play:
    case B::Stop:
        // play and stop act only on a clip-backed object.
        if (clip)
            stage_->setPlaying(*clip, builtin == B::Play);
        return {};
    case B::GotoAndPlay:
    case B::GotoAndStop: gotoFrame(self, at(0), builtin == B::GotoAndPlay); return {};
    case B::NextFrame:
    case B::PrevFrame:
        if (clip) {
            // The stage counts frames from 0. prevFrame on the first frame does nothing, and
            // nextFrame passes now + 1 on with no upper check here.
            const std::uint32_t now = stage_->currentFrame(*clip);
            if (builtin == B::NextFrame || now > 0)
                stage_->gotoFrame(*clip, builtin == B::NextFrame ? now + 1 : now - 1, false);
        }
        return {};
    // Scripts see frames counted from 1. An object without a clip reports frame 1.
    case B::CurrentFrame: return Value::of(clip ? static_cast<double>(stage_->currentFrame(*clip) + 1) : 1.0);
    // totalFrames is at least 1.
    case B::TotalFrames: return Value::of(clip ? static_cast<double>(std::max<std::uint32_t>(stage_->frameCount(*clip), 1)) : 1.0);
    case B::AddFrameScript:
        // Pairs of a frame (from 0) and its script; a script of null takes the frame's away.
        for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
            const double frame = number(args[i]);
            // The frame must lie in [0, 65536); a NaN frame fails the test and is skipped.
            if (!(frame >= 0 && frame < 65536))
                continue;
            // Scripts are keyed by object and frame, so a later call for the same frame replaces
            // the earlier script.
            const std::pair<ObjectId, std::uint32_t> key{self, static_cast<std::uint32_t>(frame)};
            if (args[i + 1].isObject())
                frameScripts_[key] = args[i + 1];
            else
                frameScripts_.erase(key);
        }
        return {};
    case B::StageWidth: return Value::of(kStageWidth);
    case B::StageHeight: return Value::of(kStageHeight);
    case B::BytesLoaded: return Value::of(1.0); // the whole movie is there
    case B::LoaderUrl: return Value::of(std::string("file:///movie.swf"));
    // Point.length is the distance from (0, 0) to (x, y).
    case B::PointLength: return Value::of(std::hypot(number(getProp(Value::ofObject(self), "x")), number(getProp(Value::ofObject(self), "y"))));
    case B::RectangleRight:
    case B::RectangleBottom: {
        const Value rectangle = Value::ofObject(self);
        const bool right = builtin == B::RectangleRight;
        // right is x + width and bottom is y + height.
        return Value::of(number(getProp(rectangle, right ? "x" : "y")) + number(getProp(rectangle, right ? "width" : "height")));
    }
    case B::RectangleIntersects:
    case B::RectangleContains: {
        // The edges run left, top, right, bottom.
        const auto edges = [&](const Value& r) {
            return std::array<double, 4>{number(getProp(r, "x")), number(getProp(r, "y")),
                                         number(getProp(r, "x")) + number(getProp(r, "width")), number(getProp(r, "y")) + number(getProp(r, "height"))};
        };
        const auto a = edges(Value::ofObject(self));
        if (builtin == B::RectangleContains) {
            const double x = arg(args, 0, std::nan("")), y = arg(args, 1, std::nan(""));
            // The test is half-open: for a rectangle (0, 0, 10, 10), the point (0, 0) is inside
            // and (10, 5) is not. A missing coordinate is NaN, which fails every comparison.
            return Value::of(x >= a[0] && x < a[2] && y >= a[1] && y < a[3]);
        }
        if (!at(0).isObject())
            return Value::of(false);
        const auto b = edges(at(0));
        // Overlap must be strict, and both rectangles must be non-empty. Rectangles that only
        // touch at an edge do not intersect, and one of zero width never does.
        return Value::of(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3] && a[0] < a[2] && a[1] < a[3] && b[0] < b[2] && b[1] < b[3]);
    }
    case B::PointDistance: {
        // The static distance is measured between the x and y of the first two arguments.
        const auto coordinate = [&](std::size_t i, const char* name) { return number(getProp(at(i), name)); };
        return Value::of(std::hypot(coordinate(0, "x") - coordinate(1, "x"), coordinate(0, "y") - coordinate(1, "y")));
    }
    default: return {};
    }
}

// Only a clip-backed object moves. A text frame that reads as a number is a frame number; any
// other text is a label.
void Avm2Scripts::gotoFrame(ObjectId object, const Value& frame, bool play) {
    const std::optional<InstanceId> clip = heap_[object].clip;
    if (!clip)
        return;
    if (frame.type == Value::Type::String) {
        const double number = avm1::toNumber(frame, 10);
        if (std::isnan(number)) {
            // An unknown label is reported through notUnderstood, and the clip stays where it is.
            if (!stage_->gotoLabel(*clip, frame.string, play))
                notUnderstood("a frame label");
            return;
        }
        // The frame number is bounded to [1, 65536] and then lowered by one for the stage. So "3"
        // goes to frame index 2, and 0 or a negative number goes to the first frame.
        stage_->gotoFrame(*clip, static_cast<std::uint32_t>(avm1::bounded(number, 1, 65536)) - 1, play);
        return;
    }
    stage_->gotoFrame(*clip, static_cast<std::uint32_t>(avm1::bounded(number(frame), 1, 65536)) - 1, play);
}

bool Avm2Scripts::onStage(ObjectId object) const {
    // Follows parents for at most 1000 steps. Reaching either the stage object or root counts as
    // on the stage.
    std::size_t hops = 0;
    for (std::optional<ObjectId> at = object; at && hops < 1000; at = heap_[*at].parent, ++hops)
        if (at == stageObject_ || at == root_)
            return true;
    return false;
}

Value Avm2Scripts::addChild(ObjectId parent, const Value& child) {
    // Refuses a non-display child, a missing object or the parent itself, and returns the argument
    // unchanged.
    if (!child.isObject() || child.object >= heap_.size() || child.object == parent || heap_[child.object].kind != Kind::Display)
        return child;
    for (std::optional<ObjectId> at = parent; at; at = heap_[*at].parent)
        if (*at == child.object)
            return child; // a container added into itself
    // A child that already has a parent is first removed from it, and that parent's removal events
    // run.
    if (const auto old = heap_[child.object].parent)
        removeChild(*old, child.object);
    heap_[child.object].parent = parent;
    heap_[parent].children.push_back(child.object);
    // The order is: link the child, attach its timeline, send "added" to the child alone, then
    // send "addedToStage" through the whole subtree if it now reaches the stage.
    attachTree(child.object);
    dispatch(child.object, "added");
    if (onStage(child.object))
        dispatchToTree(child.object, "addedToStage");
    return child;
}

// A display object put in a container that plays on the stage plays its timeline there, and so
// do the children it holds.
void Avm2Scripts::attachTree(ObjectId object, int nesting) {
    const std::optional<ObjectId> parent = heap_[object].parent;
    // An object that already has a clip keeps it, and nesting is bounded by kMostNesting.
    if (!parent || heap_[object].clip || nesting > kMostNesting)
        return;
    // The stage object stands for the main timeline; any other parent needs its own clip. A child
    // added to a container not yet attached waits until that container is attached, which then
    // attaches its children.
    const std::optional<InstanceId> parentClip = *parent == stageObject_ ? std::optional<InstanceId>(kMainTimeline) : heap_[*parent].clip;
    if (!parentClip)
        return;
    std::optional<std::uint16_t> sprite;
    // The timeline's character comes from the first class up the base chain that has one. With
    // none, the stage is asked to attach with no character.
    for (std::optional<std::size_t> cls = heap_[object].cls; cls && !sprite; cls = classes_[*cls].base)
        sprite = classes_[*cls].character;
    std::string name = heap_[object].props.contains(" name") ? text(heap_[object].props[" name"]) : std::string{};
    // Each attachment takes the next depth, so later children sit above earlier ones.
    const auto clip = stage_->attach(*parentClip, sprite, std::move(name), ++nextDepth_);
    if (!clip)
        return;
    heap_[object].clip = *clip;
    // clips_ maps the stage's clip back to its object.
    clips_[*clip] = object;
    // Copies the children before recursing.
    const std::vector<ObjectId> children = heap_[object].children;
    for (ObjectId child : children)
        attachTree(child, nesting + 1);
}

void Avm2Scripts::dispatchToTree(ObjectId object, const std::string& type, int nesting) {
    // Dispatches to the object before its children, depth first, down to kMostNesting levels.
    if (nesting > kMostNesting)
        return;
    dispatch(object, type);
    // A copy, because listeners may add or remove children while the events run.
    const std::vector<ObjectId> children = heap_[object].children;
    for (ObjectId child : children)
        dispatchToTree(child, type, nesting + 1);
}

void Avm2Scripts::removeChild(ObjectId parent, ObjectId child) {
    std::vector<ObjectId>& children = heap_[parent].children;
    const auto found = std::find(children.begin(), children.end(), child);
    // A child not in the list is left alone, and no events are sent.
    if (found == children.end())
        return;
    // Told first, as the player tells them: games take their frame listeners away here.
    const bool wasOnStage = onStage(child);
    // "removed" goes to the child alone; "removedFromStage" goes through the subtree only if it
    // was on the stage beforehand.
    dispatch(child, "removed");
    if (wasOnStage)
        dispatchToTree(child, "removedFromStage");
    std::vector<ObjectId>& now = heap_[parent].children; // (the listeners may have changed them)
    if (const auto at = std::find(now.begin(), now.end(), child); at != now.end())
        now.erase(at);
    // The parent link is cleared only after the events, so listeners still see the child in place.
    heap_[child].parent.reset();
    // Detaching comes last, once the child is out of the list.
    detachTree(child);
}

// Taken off the stage: its timeline (and its children's) stops playing there.
void Avm2Scripts::detachTree(ObjectId object, int nesting) {
    // Recursion is bounded by kMostNesting like attachTree.
    if (nesting > kMostNesting)
        return;
    if (const auto clip = heap_[object].clip) {
        // The main timeline is never removed from the stage; it is only unmapped from the object.
        if (*clip != kMainTimeline)
            stage_->remove(*clip);
        clips_.erase(*clip);
        heap_[object].clip.reset();
    }
    const std::vector<ObjectId> children = heap_[object].children;
    for (ObjectId child : children)
        detachTree(child, nesting + 1);
}

} // namespace tovarel::avm2
