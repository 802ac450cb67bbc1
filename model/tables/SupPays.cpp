/*
 * Declares the country table and offers creation and nationality lookups on it. A single field
 * list describes the network record, and CreerPays uses that same list to build its request, so
 * the declared layout and the bytes sent cannot drift apart. Position and work record are held by
 * the table.
 */
#include "model/tables/SupPays.h"

#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace pays {

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".PAY";
    d.Slot = SlotPays;
    d.TailleLocale = sizeof(TypePays);
    // Codes are indexed without the unique flag, so two countries may share one, while a repeated
    // name or nationality is refused.
    d.Index = {
        {{{offsetof(TypePays, Identifiant), 4, ComparerEntiers32}}, false},
        {{{offsetof(TypePays, Code), sizeof(TypeChaineCourte<3>), ComparerChainesCourtes}}, false},
        {{{offsetof(TypePays, Nom), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
        {{{offsetof(TypePays, Nationalite), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
    };
    d.IndexIdentifiant = 1;
    // Each text takes its capacity plus a length byte: code in bytes 0 to 3, name in 4 to 34,
    // nationality in 35 to 65, 66 in all.
    d.Dispositions = {{false, {}, TailleReseauPays, nullptr, nullptr,
                       {ChampTexte(0, 3, offsetof(TypePays, Code)), ChampTexte(4, 30, offsetof(TypePays, Nom)),
                        ChampTexte(35, 30, offsetof(TypePays, Nationalite))}}};
    d.CreationsParDefaut = CreerPaysParDefaut;
    return d;
}

} // namespace pays
} // namespace

QZ_DEFINIR_UNITE_TABLE(Pays, TypePays, pays::Definir)

void InitialiserPays()
{
    TablePays().Initialiser();
}

bool CreerPays(const std::string& nom, const std::string& nationalite, const std::string& code)
{
    // The texts are cut once, in this temporary record, so the request and the local record
    // receive identical values.
    TypePays p{};
    p.Code.Affecter(code);
    p.Nom.Affecter(nom);
    p.Nationalite.Affecter(nationalite);
    uint8_t requete[TailleReseauPays];
    // The last disposition is the one without a version limit, hence the current layout.
    ChampsVersReseau(DefinitionPays().Dispositions.back().Champs, &p, sizeof p, requete, TailleReseauPays);
    return TablePays().Creer(CM_CREER_PAYS, requete, [&](void* travail) {
        auto* t = static_cast<TypePays*>(travail);
        t->Code = p.Code;
        t->Nom = p.Nom;
        t->Nationalite = p.Nationalite;
    });
}

std::string NationalitePaysCourant()
{
    return TablePays().TexteCourant(offsetof(TypePays, Nationalite), 30);
}

std::string NationalitePays(uint32_t numero)
{
    return TablePays().TexteDe(numero, offsetof(TypePays, Nationalite), 30);
}

uint32_t PaysParDefaut()
{
    return 0;
}

void CreerPaysParDefaut()
{
    TablePays().CreerParDefaut(CM_CREER_PAYS_PAR_DEFAUT, {});
}
