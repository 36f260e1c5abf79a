// What became of a sound, when it did not become its file.
#pragma once

namespace tovarel {

enum class WriteProblem {
    None,
    Cancelled,
    StorageFailed,      // the disk refused bytes (full, an I/O error): systemError
    LibraryUnavailable, // the decoding library, which this sound needs, cannot be started
    CannotCreateFile,   // no file could be created for it: systemError
    NoDecoder,          // the decoding library has no decoder of its format (G.711, Speex, AAC)
    DecodingFailed,     // its decoder failed for good on its data
    NotConvertible,     // it could not be brought to the target: stored MP3 that does not decode,
                        // decoded sound the encoder refuses
    CutShort,           // its decoding stopped before the end of its data (the decoder broke down)
    SourceUnreadable,   // its source could not be read to the end of it: systemError
    NoSamples,          // it gives not a single sample
};

} // namespace tovarel
