// The player's own functions, as the ActionScript 3 machine calls them: the classes a movie uses
// to play sounds and steer timelines, and the plain language helpers around them.
#pragma once

#include <cstdint>

namespace tovarel::avm2 {

enum class Builtin : std::uint16_t {
    None,
    Inert,       // understood, and does nothing here (drawing, text, bitmaps, loading, input)
    InertObject, // gives an object whose every method is understood and does nothing
    // Constructors
    NewObject, NewArray, NewString, NewNumber, NewInt, NewUint, NewBoolean, NewError, NewSoundTransform, NewTimer,
    NewEvent, NewPoint, NewRectangle, NewDate, NewDisplay,
    // Global functions
    Trace, GetTimer, SetTimeout, SetInterval, ClearTimeout, GetDefinitionByName, GetQualifiedClassName,
    GetQualifiedSuperclassName, IsNaN, IsFinite, ParseInt, ParseFloat,
    // Object and Function
    HasOwnProperty, ToString, ValueOf, ValueOfArgument, FunctionCall, FunctionApply, CurrentDomain, HasDefinition,
    SharedObjectGetLocal,
    // Array
    ArrayLength, SetArrayLength, ArrayPush, ArrayPop, ArrayShift, ArrayUnshift, ArrayJoin, ArraySlice, ArrayConcat,
    ArraySplice, ArrayReverse, ArrayIndexOf, ArraySort,
    // String and Number
    StringLength, StringCharAt, StringCharCodeAt, StringIndexOf, StringLastIndexOf, StringSubstr, StringSubstring,
    StringSlice, StringToLower, StringToUpper, StringSplit, StringReplace, StringSearch, StringConcat, StringFromCharCode,
    NumberToFixed,
    // Math's functions (called by name: Math.abs(x), Math.random())
    Math,
    // EventDispatcher
    AddEventListener, RemoveEventListener, DispatchEvent, HasEventListener,
    // DisplayObject, DisplayObjectContainer, MovieClip
    Stage, Root, Parent, LoaderInfo, Name, AddChild, AddChildAt, RemoveChild, RemoveChildAt, NumChildren, GetChildAt,
    GetChildByName, Contains, Play, Stop, GotoAndPlay, GotoAndStop, NextFrame, PrevFrame, CurrentFrame, TotalFrames,
    AddFrameScript, StageWidth, StageHeight, BytesLoaded, BytesTotal, LoaderUrl,
    // Sound, SoundChannel, SoundMixer
    SoundPlay, SoundLength, ChannelStop, ChannelTransform, SetChannelTransform, ChannelPosition, MixerStopAll,
    MixerTransform, SetMixerTransform,
    // Timer
    TimerStart, TimerStop, TimerReset, TimerRunning, TimerCurrentCount,
    // Point and Rectangle
    RectangleIntersects, RectangleContains, RectangleRight, RectangleBottom, PointLength, PointDistance,
    DateGetTime,
};

} // namespace tovarel::avm2
