/*
 * Keeps the travels between ordered pairs of sites, translating between the site record numbers
 * held locally and the site numbers used on the network. Both converters look sites up in the site
 * table, so that table must be filled before travels are read. Travel numbers come from a shared
 * counter in DerniersIdentifiants, which reading a travel can raise and a creation in exclusive
 * mode advances. CreerTrajetsDuSite builds on CreerTrajet to link one site with the others.
 */
#include "model/tables/SupTrajetSite.h"

#include "model/frame/ChangementModele.h"
#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/tables/SupSite.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace trajetsite {

// The fields that travel as they are; the two sites are translated between
// record numbers and site numbers by hand.
const std::vector<TChampReseau> Champs = {
    ChampCardinal(0, 4, offsetof(TypeTrajetSite, Numero)),
    ChampEntier(12, 4, offsetof(TypeTrajetSite, Valeur)),
};

// The record number of the site of that site number, 0 when none; the
// site position is kept.
uint32_t SiteDuNumero(uint32_t numeroSite)
{
    TTableModele& t = TableSite();
    if (!t.Existe())
        return 0;
    t.Empiler();
    const uint32_t n = SelectionnerSiteParNumero(numeroSite) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

// The site number of a site record number, 0 when not a live record.
uint32_t NumeroDeSite(uint32_t site)
{
    TTableModele& t = TableSite();
    TypeSite s{};
    // Reads into a local copy, so the site table's work record is not used.
    return t.Existe() && site != 0 && XiLire(t.Handle(), site, &s) ? s.Numero : 0;
}

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* r = static_cast<const uint8_t*>(source);
    // Both sites are resolved before the destination is touched, so a travel naming an unknown
    // site fails without a half-filled record.
    const uint32_t a = SiteDuNumero(LireU32(r + 4));
    const uint32_t b = SiteDuNumero(LireU32(r + 8));
    if (a == 0 || b == 0)
        return false;
    if (!ChampsVersLocal(Champs, r, TailleReseauTrajetSite, destination, sizeof(TypeTrajetSite)))
        return false;
    auto* t = static_cast<TypeTrajetSite*>(destination);
    t->SiteA = a;
    t->SiteB = b;
    t->Identifiant = identifiant;
    // The counter is only ever raised, so records may arrive in any order: with 12 stored, reading
    // travel 15 makes it 15, and reading travel 9 next leaves it there.
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroTrajet];
    if (t->Numero > dernier)
        dernier = t->Numero;
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    auto* r = static_cast<uint8_t*>(destination);
    if (!ChampsVersReseau(Champs, source, sizeof(TypeTrajetSite), r, TailleReseauTrajetSite))
        return false;
    const auto* t = static_cast<const TypeTrajetSite*>(source);
    PoserU32(r + 4, NumeroDeSite(t->SiteA));
    PoserU32(r + 8, NumeroDeSite(t->SiteB));
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".TSI";
    d.Slot = SlotTrajetSite;
    d.TailleLocale = sizeof(TypeTrajetSite);
    const int32_t a = offsetof(TypeTrajetSite, SiteA), b = offsetof(TypeTrajetSite, SiteB);
    // The third index refuses a second travel for the same ordered pair, while (A, B) and (B, A)
    // remain two distinct keys. The fourth finds travels by their arrival site.
    d.Index = {
        {{{offsetof(TypeTrajetSite, Numero), 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeTrajetSite, Identifiant), 4, ComparerEntiers32}}, false},
        {{{a, 4, ComparerCardinaux}, {b, 4, ComparerCardinaux}}, true},
        {{{b, 4, ComparerCardinaux}, {a, 4, ComparerCardinaux}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauTrajetSite, VersLocal, nullptr}};
    // The layout above names no field list, so writing goes through this function, which adds the
    // two translated site numbers.
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = CreerTrajetsSiteParDefaut;
    return d;
}

} // namespace trajetsite
} // namespace

QZ_DEFINIR_UNITE_TABLE(Trajet, TypeTrajetSite, trajetsite::Definir)

void InitialiserTrajet()
{
    TableTrajet().Initialiser();
}

bool CreerTrajet(uint32_t siteA, uint32_t siteB, int32_t valeur)
{
    TTableModele& t = TableTrajet();
    TTableModele& sites = TableSite();
    if (!t.Existe() || !sites.Existe())
        return false;
    sites.Empiler();
    // Moving to each site is the test that it is live; the stack then restores the caller's site,
    // whatever the result.
    const bool vivants = sites.AllerA(siteA) && sites.AllerA(siteB);
    sites.Depiler();
    if (!vivants)
        return false;
    // The request holds no travel number: the one computed below goes only into the local record.
    uint8_t requete[12];
    PoserU32(requete, trajetsite::NumeroDeSite(siteA));
    PoserU32(requete + 4, trajetsite::NumeroDeSite(siteB));
    PoserI32(requete + 8, valeur);
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroTrajet];
    const uint32_t numero = dernier + 1;
    const bool local = EnModeExclusif();
    const bool ok = t.Creer(CM_CREER_TRAJETSITE, requete, [&](void*) {
        TypeTrajetSite& r = TrajetCourant();
        r.Numero = numero;
        r.SiteA = siteA;
        r.SiteB = siteB;
        r.Valeur = valeur;
    });
    // The number is consumed only by a successful local creation: with the counter at 7, a refused
    // duplicate leaves it at 7 and the next travel still gets 8.
    if (ok && local)
        dernier = numero;
    return ok;
}

void CreerTrajetsDuSite()
{
    TTableModele& sites = TableSite();
    const uint32_t s = sites.NumeroCourant();
    if (!sites.Existe() || s == 0)
        return;
    // The other sites are listed before anything is created because CreerTrajet moves the site
    // position during its own checks. With sites 1, 2, 3 and site 2 current, the pairs are (2,1),
    // (1,2), (2,3), (3,2).
    std::vector<uint32_t> autres;
    sites.Empiler();
    for (bool ok = XiPremier(sites.Handle(), 0); ok; ok = XiSuivant(sites.Handle(), 0))
        if (sites.NumeroCourant() != s)
            autres.push_back(sites.NumeroCourant());
    sites.Depiler();
    for (uint32_t autre : autres) {
        // A refusal, such as a pair that already exists, is ignored so that the remaining pairs
        // are still tried.
        static_cast<void>(CreerTrajet(s, autre, 0));
        static_cast<void>(CreerTrajet(autre, s, 0));
    }
}

void CreerTrajetsSiteParDefaut()
{
    TableTrajet().CreerParDefaut(CM_CREER_TRAJETSSITE_PAR_DEFAUT, {});
}
