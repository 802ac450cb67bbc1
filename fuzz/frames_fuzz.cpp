// Fuzz target over the readers of bytes that arrive from the network: the
// frame reader (in any piece sizes, plain or ciphered reception) and the
// cipher-block reader. The first input byte chooses the road:
//   bit 0 set      the rest is one cipher block, deciphered under "k";
//   bit 0 clear    the rest is a byte stream of frames; bit 1 selects the
//                  ciphered reception mode, bits 2..7 the size of the pieces
//                  the stream arrives in (1..64 bytes).
// Any result is acceptable; a crash, an out-of-bounds access, a message
// above the cap or more bytes out than went in is not.
#include "messaging/Cryptageclientserveur.h"
#include "messaging/Trames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "frames_fuzz: %s\n", quoi);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A small cap keeps a zlib bomb within the frame limit quick to reject.
    static const bool cap = [] {
        DefinirTailleMaxMessage(1024 * 1024);
        return true;
    }();
    (void)cap;
    const std::uint8_t choix = data[0];
    const std::uint8_t* octets = data + 1;
    const std::size_t n = size - 1;

    if (choix & 1) {
        TOctets clair;
        TClassCryptageClientServeur::Dechiffrer("k", octets, n, clair);
        verifier(clair.size() <= n, "deciphered text longer than its block");
        return 0;
    }

    const TypeModeEchange reception = (choix & 2) ? TypeModeEchange{2, "k"} : TypeModeEchange{};
    const std::size_t morceau = 1 + (choix >> 2);
    TBufferDynamique file;
    for (std::size_t i = 0; i < n; i += morceau) {
        file.Ajouter(octets + i, std::min(morceau, n - i));
        for (;;) {
            TypeMessageRecu message;
            if (LireTrame(file, reception, message) != TypeLectureTrame::Message)
                break;
            verifier(message.Donnees.size() <= TailleMaxMessage(), "message above the cap");
        }
    }
    verifier(file.TailleDisponible() <= n, "more bytes queued than arrived");
    return 0;
}
