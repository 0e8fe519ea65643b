#pragma once

#include "instruments/SerialResponse.h"
#include "instruments/VogtlinFrames.h"

#include <span>

namespace gasmixer {

// Turns the serial layer's outcome of a register read into the read's result:
// the decoded fields and Status on a reply of the expected length whose CRC
// holds, "No result to read" when nothing arrived, "Reply failed its
// checksum" when the CRC is wrong (a corrupted value is never taken), "Wrong
// amount of data waiting" otherwise. Address, function and byte count are
// not judged. A failed F32 read yields the quiet NaN FFC00000.
TSerialResponse DecodeRead(TVogtlinValueType type, TSerialResponse exchanged);

// Turns the serial layer's outcome of a register write into the write's
// result: confirmed (empty Status) only by the controller's echo of address,
// function, register and count with a good CRC.
TSerialResponse DecodeWriteReply(std::span<const std::uint8_t> request, TSerialResponse exchanged);

// Whether the controllers' line answered: with a whole frame, a refusal or
// an exception among them. Noise shows no controller alive, and a line that
// answers only noise is as good as a silent one.
bool MfcLineAnswered(const TSerialResponse& response);

// The characters a text register may contribute: blank % * , / 0-9 A-Z a-z _
bool IsAcceptedTextByte(std::uint8_t byte);

}  // namespace gasmixer
