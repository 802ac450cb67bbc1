/*
 * Defines the table of places, each with a name and a country, and the functions that reach it.
 * Records cross the network with the country as an identifier and are held locally with its record
 * number; the two conversion functions translate between these forms. Callers work on the current
 * record or look one up by number or identifier.
 */
#include "model/SupLieu.h"

#include "runtime/Comparai.h"

#include <cstddef>
#include <cstring>

namespace {

bool LieuReseauVersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (genre == 2)
        return true;
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<TypeLieu*>(destination);
    // The name takes 31 bytes, a length byte and up to 30 characters; byte 31 is unused and the
    // country starts at 32.
    CopierChaineCourte(s, 30, &d->Nom, 30);
    d->Pays = NumeroDeReference(SlotPays, LireI32(s + 32), d->Pays);
    d->Identifiant = identifiant;
    return true;
}

bool LieuLocalVersReseau(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (genre == 2)
        return true;
    const auto* s = static_cast<const TypeLieu*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    CopierChaineCourte(&s->Nom, 30, d, 30);
    // Clears the unused byte so that no leftover value is sent.
    d[31] = 0;
    PoserI32(d + 32, IdentifiantDeReference(SlotPays, s->Pays));
    (void)identifiant;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".LIE";
    d.Slot = SlotLieu;
    d.TailleLocale = sizeof(TypeLieu);
    d.Index = {
        {{{offsetof(TypeLieu, Pays), 4, ComparerCardinaux}}, false},
        {{{offsetof(TypeLieu, Identifiant), 4, ComparerEntiers32}}, false},
        {{{offsetof(TypeLieu, Nom), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
    };
    // Counts from 1: the second index above, on Identifiant.
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauLieu, LieuReseauVersLocal, nullptr}};
    d.VersReseau = LieuLocalVersReseau;
    d.ApresChargement = LieuxApresChargement;
    return d;
}

} // namespace

const TDefinitionTable& DefinitionLieu()
{
    // A local static is built on the first call, whatever the order in which units initialise.
    static const TDefinitionTable d = Definir();
    return d;
}

TTableModele& TableLieu()
{
    static TTableModele t(DefinitionLieu());
    return t;
}

void CreerTableLieu()
{
    TableLieu().CreerTable();
}

void LibererTableLieu()
{
    TableLieu().LibererTable();
}

void EmpilerLieu()
{
    TableLieu().Empiler();
}

void DepilerLieu()
{
    TableLieu().Depiler();
}

bool SelectionnerLieu(int32_t identifiant)
{
    return TableLieu().Selectionner(identifiant);
}

TypeLieu& LieuCourant()
{
    return *static_cast<TypeLieu*>(TableLieu().Travail());
}

int32_t IdentifiantLieu(uint32_t numero)
{
    return TableLieu().IdentifiantDe(numero);
}

std::string NomLieuCourant()
{
    // Number 0 means that no place is current.
    return TableLieu().NumeroCourant() ? std::string(LieuCourant().Nom.Texte()) : std::string();
}

std::string NomLieu(uint32_t numero)
{
    TTableModele& t = TableLieu();
    if (!t.Existe())
        return {};
    TypeLieu l{};
    // Reads into a local record, so the current place stays as it is.
    if (!XiLire(t.Handle(), numero, &l))
        return {};
    return std::string(l.Nom.Texte());
}

bool CreerLieu(const std::string& nom)
{
    uint8_t requete[31];
    EcrireChaineCourte(nom, requete, 30);
    return TableLieu().Creer(
        CM_CREER_LIEU, requete,
        [&](void* travail) { static_cast<TypeLieu*>(travail)->Nom.Affecter(nom); }, true);
}

void CreerLieuxParDefaut()
{
    TableLieu().CreerParDefaut(CM_CREER_LIEUX_PAR_DEFAUT, {});
}

int32_t LieuxApresChargement(bool etat5)
{
    if (!etat5)
        CreerLieuxParDefaut();
    return 0;
}
