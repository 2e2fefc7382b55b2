/*
 * Decodes FLAC through libFLAC's callbacks and serves samples by their position in the file, with
 * silence where frames are missing. open() connects the callbacks and reads the metadata; after
 * that readSamples() copies from the one frame held and asks decodeAt() for another when the
 * position lies outside it. While decodeAt() runs, libFLAC calls back into Decoder, whose write()
 * replaces the held frame and whose error() counts faults for the next write() to judge. All of
 * them share the frame and position fields without a lock, so one reader serves one thread at a
 * time.
 */
#include "tools/FlacFrameReader.h"

#if ! JUCE_WINDOWS
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>

namespace lirra::tools
{
// Owns the libFLAC handle and holds its callbacks. They are static because the C library takes
// plain function pointers; each gets its Decoder back through the last argument.
struct FlacFrameReader::Decoder
{
    // The handle may be null when libFLAC cannot allocate it; open() checks for that.
    explicit Decoder (FlacFrameReader& r) : reader (r), flac (FLAC__stream_decoder_new()) {}
    ~Decoder()
    {
        if (flac != nullptr)
            FLAC__stream_decoder_delete (flac);
    }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& input = *static_cast<Decoder*> (self)->reader.input;
        // The cap of 1048576 bytes keeps the conversion to int in range. libFLAC accepts fewer
        // bytes than it asked for and calls again.
        const int got = input.read (buffer, static_cast<int> (std::min<size_t> (*bytes, 1 << 20)));
        *bytes = got > 0 ? static_cast<size_t> (got) : 0;
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        return static_cast<Decoder*> (self)->reader.input->setPosition (static_cast<juce::int64> (offset))
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = static_cast<FLAC__uint64> (static_cast<Decoder*> (self)->reader.input->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* total, void* self)
    {
        const auto size = static_cast<Decoder*> (self)->reader.input->getTotalLength();
        // A negative length means the stream does not know its size.
        if (size < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
        *total = static_cast<FLAC__uint64> (size);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* self)
    {
        return static_cast<Decoder*> (self)->reader.input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* header,
                                                 const FLAC__int32* const buffer[], void* self)
    {
        auto& r = static_cast<Decoder*> (self)->reader;
        const int n = static_cast<int> (header->header.blocksize);
        const int channels = static_cast<int> (r.numChannels);
        // The loop below reads one buffer for each channel of the stream, so a frame with fewer
        // channels is passed over; extra channels are ignored.
        if (n <= 0 || static_cast<int> (header->header.channels) < channels)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

        r.frame.resize (static_cast<size_t> (channels));
        // JUCE expects integer samples at the top of 32 bits: a 16-bit sample of 1000 is shifted
        // by 16 and becomes 65536000. open() accepts 4 to 32 bits, so the shift stays between 0
        // and 28. The cast to unsigned keeps the shift of a negative sample well defined.
        const int shift = 32 - static_cast<int> (r.bitsPerSample);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& out = r.frame[static_cast<size_t> (ch)];
            out.resize (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t> (i)] = static_cast<int> (static_cast<juce::uint32> (buffer[ch][i]) << shift);
        }

        // The decoder gives every frame's first sample number, whatever the stream numbers.
        r.frameStart = static_cast<juce::int64> (header->header.number.sample_number);
        r.frameLength = n;
        // The second condition keeps a damaged frame from being counted twice when it is read
        // again after a seek. A frame of 4096 samples at 4096 moves countedUpTo to 8192, so its
        // next visit is ignored.
        if (r.pendingErrors > 0 && r.frameStart >= r.countedUpTo)
        {
            // A frame that failed its checksum comes as silence: damage where it stands.
            bool silent = true;
            // Silent means zero in every channel; one other value shows that the frame was
            // decoded, and the error belonged to something before it.
            for (const auto& channel : r.frame)
                silent = silent && std::all_of (channel.begin(), channel.end(), [] (int x) { return x == 0; });
            if (silent)
            {
                r.damagedSamples += n;
                ++r.damagedFrames;
                r.countedUpTo = r.frameStart + n;
            }
        }
        // Cleared whether or not damage was counted, so an error is held against the next frame
        // alone.
        r.pendingErrors = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        // Other blocks, such as tags or pictures, carry nothing needed here. The stream info fills
        // the fields of the base class that callers read.
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& r = static_cast<Decoder*> (self)->reader;
        const auto& info = block->data.stream_info;
        r.sampleRate = info.sample_rate;
        r.numChannels = info.channels;
        r.bitsPerSample = info.bits_per_sample;
        r.lengthInSamples = static_cast<juce::int64> (info.total_samples);
        r.usesFloatingPointData = false;
    }

    // An error does not say which samples it cost, so it is just counted here; write() and
    // decodeAt() work out the damage from the frames that follow.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
    {
        ++static_cast<Decoder*> (self)->reader.pendingErrors;
    }

    FlacFrameReader& reader;
    FLAC__StreamDecoder* flac;
};

// The base class owns the stream. Members are destroyed before the base, so the decoder is gone
// before the stream it reads from.
FlacFrameReader::FlacFrameReader (juce::InputStream* stream)
    : juce::AudioFormatReader (stream, "FLAC file"), decoder (std::make_unique<Decoder> (*this))
{
}

// Defaulted here because the unique_ptr needs the complete Decoder type to delete it, and the
// header just declares that type.
FlacFrameReader::~FlacFrameReader() = default;

std::unique_ptr<FlacFrameReader> FlacFrameReader::open (juce::InputStream* stream)
{
    // The reader takes the stream first, so each failure below frees it along with the reader; the
    // caller must not delete it.
    std::unique_ptr<FlacFrameReader> reader (new FlacFrameReader (stream));
    auto* flac = reader->decoder->flac;
    // The order counts: the handle is tested before use, and the rate, channels and bit depth are
    // filled in by metadata() during the metadata step.
    if (flac == nullptr
        || FLAC__stream_decoder_init_stream (flac, Decoder::read, Decoder::seek, Decoder::tell, Decoder::length,
                                             Decoder::atEnd, Decoder::write, Decoder::metadata, Decoder::error,
                                             reader->decoder.get())
               != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (flac)
        || reader->sampleRate <= 0.0 || reader->numChannels == 0
        || reader->bitsPerSample < 4 || reader->bitsPerSample > 32)
        return nullptr;
    return reader;
}

// Decodes frames until one reaches past `position` or the stream ends; false at the end.
bool FlacFrameReader::decodeAt (juce::int64 position)
{
    auto* flac = decoder->flac;
    if (position != nextSample)
    {
        // Only reads out of sequence seek; a failed seek leaves the decoder to be reset.
        frameStart = -1;
        // A seek back from the end has to make sequential decoding possible again.
        ended = false;
        if (! FLAC__stream_decoder_seek_absolute (flac, static_cast<FLAC__uint64> (position)))
        {
            // After a failed seek libFLAC decodes nothing more until it is flushed or reset.
            FLAC__stream_decoder_flush (flac);
            return false;
        }
        // A successful seek already delivers the frame with the wanted sample through write(). Had
        // it delivered none, frameStart would still be -1 and the result false.
        nextSample = frameStart >= 0 ? frameStart + frameLength : position;
        return frameStart >= 0;
    }

    while (! ended)
    {
        // One step of libFLAC may deliver no frame at all, so a changed frameStart is the sign
        // that write() ran.
        const auto before = frameStart;
        if (! FLAC__stream_decoder_process_single (flac)
            || FLAC__stream_decoder_get_state (flac) == FLAC__STREAM_DECODER_END_OF_STREAM)
            ended = true;
        if (frameStart != before && frameStart >= 0)
        {
            // Samples between the last frame and this one were lost with a damaged header.
            if (frameStart > nextSample && nextSample >= countedUpTo)
            {
                // With nextSample at 4096 and a frame that says 8192, 4096 samples are missing. A
                // gap counts as one damaged frame whatever its length.
                damagedSamples += frameStart - nextSample;
                ++damagedFrames;
                countedUpTo = frameStart;
            }
            nextSample = frameStart + frameLength;
            // A frame that ends at or before the position is passed over and the loop decodes on.
            if (nextSample > position)
                return true;
        }
    }
    return false;
}

// Fills the request from as many frames as it takes. Places without data become silence and the
// result is still true; the damage counters tell what was lost. Null destination channels are
// skipped.
bool FlacFrameReader::readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int numSamples)
{
    const auto clear = [&] (int from, int count)
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr && count > 0)
                std::memset (dest[ch] + offset + from, 0, static_cast<size_t> (count) * sizeof (int));
    };

    int done = 0;
    while (done < numSamples)
    {
        const auto position = start + done;
        // No decoding is needed while the position lies in the held frame, so small reads in a row
        // cost one decode per frame.
        if (frameStart < 0 || position < frameStart || position >= frameStart + frameLength)
        {
            // The next frame: in sequence from the last one, else found by a seek.
            const bool inSequence = frameStart >= 0 && position >= frameStart + frameLength && position <= nextSample;
            if (! decodeAt (inSequence ? nextSample : position))
            {
                // The stream has ended or the seek found nothing, so the rest of the request is
                // silence.
                clear (done, numSamples - done);
                return true;
            }
            if (position < frameStart)
            {
                // Lost samples before the frame: silence up to it.
                const int gap = static_cast<int> (std::min<juce::int64> (frameStart - position, numSamples - done));
                // The gap is cut to what is still wanted: at position 4096 with the frame at 8192
                // and 1000 samples to go, 1000 zeros are written.
                clear (done, gap);
                done += gap;
                continue;
            }
            if (position >= frameStart + frameLength)
            {
                if (! inSequence)
                {
                    // A seek that stops short of the position: nothing more to read there.
                    clear (done, numSamples - done);
                    return true;
                }
                continue;
            }
        }

        const int from = static_cast<int> (position - frameStart);
        // Copies up to the end of the frame or of the request, whichever comes first. At position
        // 8000, in a frame of 4096 samples starting at 4096, from is 3904 and count at most 192; a
        // request for 1000 takes the other 808 from the next frame.
        const int count = std::min (frameLength - from, numSamples - done);
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
            {
                // A caller may ask for more channels than the file has; those are zeroed so that
                // no old data is left in them.
                if (ch < static_cast<int> (numChannels))
                    std::memcpy (dest[ch] + offset + done, frame[static_cast<size_t> (ch)].data() + from,
                                 static_cast<size_t> (count) * sizeof (int));
                else
                    std::memset (dest[ch] + offset + done, 0, static_cast<size_t> (count) * sizeof (int));
            }
        done += count;
    }
    return true;
}
} // namespace lirra::tools
#endif
