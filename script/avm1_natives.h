// The machine's own functions: the classes and global functions of the player that a movie's
// scripts use to play sounds and steer timelines, and the plain language helpers around them.
#pragma once

#include <cstdint>

namespace tovarel::avm1 {

// The player a movie that asks ($version, System.capabilities.version) is told it runs in.
inline constexpr const char* kPlayerVersion = "WIN 8,0,24,0";

enum class Native : std::uint16_t {
    None,
    Ignored, // understood, and does nothing here (drawing, input, text fields, loading)
    // Constructors
    ObjectClass, ArrayClass, SoundClass, ClipClass, StringClass, NumberClass, BooleanClass,
    // Global functions
    SetInterval, SetTimeout, ClearTimer, ParseInt, ParseFloat, IsNaN, IsFinite, RegisterClass, GetTimer, Escape,
    // MovieClip
    ClipPlay, ClipStop, ClipGotoAndPlay, ClipGotoAndStop, ClipNextFrame, ClipPrevFrame, ClipAttachMovie,
    ClipCreateEmpty, ClipDuplicate, ClipRemove, ClipNextHighestDepth, ClipGetDepth, ClipBytes, ClipHitTest,
    ClipStopAllSounds, ClipSwfVersion,
    // Sound
    SoundAttach, SoundStart, SoundStop, SoundSetVolume, SoundGetVolume, SoundSetPan, SoundGetPan, SoundSetTransform,
    SoundDuration, SoundPosition,
    // Array
    ArrayPush, ArrayPop, ArrayShift, ArrayUnshift, ArrayJoin, ArraySlice, ArrayConcat, ArraySplice, ArrayReverse, ArraySort,
    // String
    StringCharAt, StringCharCodeAt, StringIndexOf, StringLastIndexOf, StringSubstr, StringSubstring, StringSlice,
    StringToLower, StringToUpper, StringSplit, StringFromCharCode,
    // Math
    MathAbs, MathCeil, MathFloor, MathRound, MathMin, MathMax, MathRandom, MathSqrt, MathSin, MathCos, MathTan,
    MathAtan, MathAtan2, MathPow, MathExp, MathLog,
    // Object and Function
    ObjectHasOwn, ObjectToString, FunctionCall, FunctionApply,
    // AsBroadcaster: objects that pass messages to their listeners
    BroadcasterInitialize, BroadcasterAdd, BroadcasterRemove, BroadcasterSend,
    SharedObjectGetLocal,
};

} // namespace tovarel::avm1
