/*
 * Packs the state of one grid place into a 32-bit word and unpacks it again, with the value in the
 * low 26 bits and four flags in bits 27 to 30.
 */
#include "model/SupDispo.h"

namespace {

constexpr uint32_t BitSecondaireToutes = 1u << 27;
constexpr uint32_t BitSecondaire = 1u << 28;
constexpr uint32_t BitToutes = 1u << 29;
constexpr uint32_t BitIndisponible = 1u << 30;

} // namespace

uint32_t CoderPlace(bool indisponible, bool toutesSemaines, bool secondaire, bool secondaireToutesSemaines,
                    uint32_t valeur)
{
    // The mask drops high bits of the value that would otherwise set flags.
    uint32_t mot = valeur & MasqueValeurPlace;
    if (indisponible)
        mot |= toutesSemaines ? BitIndisponible | BitToutes : BitIndisponible;
    if (secondaire)
        mot |= secondaireToutesSemaines ? BitSecondaire | BitSecondaireToutes : BitSecondaire;
    return mot;
}

bool DecoderPlace(uint32_t mot, TypePlaceDecodee& place)
{
    place.Valeur = mot & MasqueValeurPlace;
    place.Indisponible = (mot & BitIndisponible) != 0;
    // Both bits are needed: CoderPlace(true, true, false, false, 5) gives 0x60000005, which reads
    // back as true here.
    place.ToutesSemaines = (mot & (BitIndisponible | BitToutes)) == (BitIndisponible | BitToutes);
    place.Secondaire = (mot & BitSecondaire) != 0;
    place.SecondaireToutesSemaines = (mot & (BitSecondaire | BitSecondaireToutes)) == (BitSecondaire | BitSecondaireToutes);
    return place.SecondaireToutesSemaines;
}
