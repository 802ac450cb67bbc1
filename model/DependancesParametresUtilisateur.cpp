#include "model/DependancesParametresUtilisateur.h"

#include "model/SupJoursOuvres.h"
#include "model/SupParametreUtilisateur.h"
#include "model/SupParametresUtilisateur.h"
#include "runtime/Octets.h"
#include "runtime/SauvegardeurTLV.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <initializer_list>

std::array<uint8_t, 13> ReglagesOccupationEntete{};
int32_t ReglageParametreOptionnel = 0;
uint8_t ReglageServices = 0;
std::array<int32_t, 7> AffichageFamilles = {1, 1, 1, 1, 1, 1, 1};
std::unique_ptr<TProprietes> ProprietesImpressionConservees;

namespace {

bool Avant(uint32_t a, uint32_t b, uint32_t c)
{
    return VersionAnterieureA(VersionParametresUtilisateur(), a, b, c, 0, 3);
}

bool LireTout(Stream& flux, void* p, int64_t n)
{
    return flux.Read(p, n) == n;
}

bool Ecrire(Stream& flux, const TOctets& o)
{
    return flux.Write(o.data(), static_cast<int64_t>(o.size())) == static_cast<int64_t>(o.size());
}

// One sized block of n bytes, read and dropped.
bool SauterBloc(Stream& flux, int32_t n)
{
    std::vector<uint8_t> tampon(static_cast<size_t>(n));
    return LireBlocParametres(flux, tampon.data(), n);
}

bool SauterBrut(Stream& flux, int32_t n)
{
    std::vector<uint8_t> tampon(static_cast<size_t>(n));
    return LireTout(flux, tampon.data(), n);
}

// A bound list: the size of the first bound the stream is older than, else
// the last size.
struct Borne {
    uint32_t a, b, c;
    int32_t taille;
};

int32_t TailleSelonVersion(std::initializer_list<Borne> bornes, int32_t derniere)
{
    for (const Borne& x : bornes)
        if (Avant(x.a, x.b, x.c))
            return x.taille;
    return derniere;
}

bool EtapeAI(Stream& flux)
{
    return SauterBloc(flux, TailleSelonVersion({{3, 1, 3, 4444},
                                                {3, 1, 10, 4460},
                                                {3, 1, 13, 4472},
                                                {3, 1, 99, 3840},
                                                {4, 0, 1, 4480},
                                                {4, 0, 7, 4488},
                                                {4, 0, 8, 4500},
                                                {4, 0, 11, 4508},
                                                {4, 0, 13, 4516}},
                                               4520));
}

bool LireTLVConserve(Stream& flux, TProprietes& arbre)
{
    try {
        TSauvegardeurTLV::LireTLV(arbre, flux);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void ReinitialiserDefinitionImpression()
{
    ProprietesImpressionConservees.reset();
}

bool LireDefinitionImpression(Stream& flux)
{
    if (Avant(4, 0, 99))
        return true;
    if (Avant(5, 0, 99)) {
        bool bon = true;
        for (int b = 0; b < 4; ++b) {
            TProprietes arbre;
            bon = LireTLVConserve(flux, arbre) && bon;
        }
        if (!VersionAnterieureA(VersionParametresUtilisateur(), 5, 0, 0, 3, 4)) {
            TProprietes arbre;
            bon = LireTLVConserve(flux, arbre) && bon;
        }
        return bon;
    }
    auto arbre = std::make_unique<TProprietes>();
    if (!LireTLVConserve(flux, *arbre))
        return false;
    ProprietesImpressionConservees = std::move(arbre);
    return true;
}

bool EcrireDefinitionImpression(Stream& flux)
{
    try {
        if (ProprietesImpressionConservees) {
            TSauvegardeurTLV::EcrireTLV(ProprietesImpressionConservees.get(), flux);
        } else {
            auto communes = std::make_unique<TProprietes>();
            communes->Ajouter("PropsImpressionCommunes", ValeurDeProprietes(std::make_unique<TProprietes>()));
            TProprietes arbre;
            arbre.Ajouter("PropsImpression", ValeurDeProprietes(std::move(communes)));
            TSauvegardeurTLV::EcrireTLV(&arbre, flux);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LireAnciennesImpressions(Stream& flux)
{
    bool bon = true;
    if (Avant(4, 0, 99))
        bon = EtapeAI(flux) && bon;
    if (!Avant(5, 0, 99))
        return bon;
    // B: the first two layouts carry no size.
    if (Avant(3, 0, 25))
        bon = SauterBrut(flux, 2620) && bon;
    else if (Avant(3, 0, 26))
        bon = SauterBrut(flux, 2624) && bon;
    else {
        int32_t n = TailleSelonVersion(
            {{3, 1, 3, 2704}, {3, 1, 13, 2744}, {3, 1, 99, 2760}, {4, 0, 11, 2808}, {4, 0, 13, 2812}, {4, 0, 99, 2816}},
            0);
        if (n == 0)
            n = VersionAnterieureA(VersionParametresUtilisateur(), 5, 0, 0, 2, 4) ? 2840 : 2844;
        bon = SauterBloc(flux, n) && bon;
    }
    bon = SauterBloc(flux, 7808) && bon;                   // C
    if (Avant(3, 1, 99))                                    // D
        bon = SauterBloc(flux, 6984) && bon;
    bon = SauterBloc(flux, 4428) && bon;                    // E
    bon = SauterBloc(flux, 604) && bon;                     // F
    bon = SauterBloc(flux, 6) && bon;                       // G
    const int32_t h = Avant(3, 1, 12) ? 230 : 256;          // H
    bon = SauterBloc(flux, h) && bon;
    if (!Avant(3, 1, 4))
        bon = SauterBloc(flux, h) && bon;
    if (Avant(4, 0, 99))                                    // I
        bon = EtapeAI(flux) && bon;
    return bon;
}

bool LireAnciensTextes(Stream& flux)
{
    uint8_t tete[8];
    const int32_t attendue = Avant(4, 0, 4) ? 1004 : 0x7D4;
    const bool teteBonne = LireTout(flux, tete, 8) && LireI32(tete + 4) == attendue;
    if (!teteBonne)
        return false;
    int32_t n = LireI32(tete);
    const int32_t taille = LireI32(tete + 4);
    const int64_t debut = flux.Position();
    bool bon = true;
    std::vector<uint8_t> tampon(1000);
    while (bon && n > 0) {
        bon = LireTout(flux, tampon.data(), 4) && LireTout(flux, tampon.data(), 1000) &&
              LireTout(flux, tampon.data(), 1000);
        --n;
    }
    if (bon)
        return true;
    if (debut > 0) {
        const int64_t cible = debut + static_cast<int64_t>(n) * taille;
        return flux.Seek(cible, SeekOrigin::Begin) == cible;
    }
    return false;
}

bool LireAncienneOption(Stream& flux)
{
    if (Avant(3, 1, 99))
        return true;
    return SauterBloc(flux, Avant(4, 0, 99) ? 8 : 10);
}
