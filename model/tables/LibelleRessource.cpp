/*
 * Holds the behaviour shared by the resource label tables: their definition, their conversions to
 * and from the network form, and the setting, deletion and reading of a label. Callers pass the
 * table, the treatment code and the rights test, so nothing here depends on which label table is
 * served. A change is prepared as a request with identifiers and handed to ExecuterChangement
 * together with the steps that make it locally. Index 1, unique on the resource, holds a resource
 * to one label, and setting a label relies on it.
 */
#include "model/tables/LibelleRessource.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace libelleressource {



bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    TTableModele& res = TableRessource();
    if (!res.Existe())
        return false;
    // Looking up the identifier moves the resource table, so its position is put back before the
    // outcome is judged, on failure too.
    res.Empiler();
    const bool trouve = SelectionnerRessource(LireI32(s));
    const uint32_t ressource = trouve ? res.NumeroCourant() : 0;
    res.Depiler();
    if (!trouve)
        return false;
    auto& r = *static_cast<TypeLibelleRessource*>(destination);
    r.Identifiant = identifiant;
    r.Ressource = ressource;
    CopierChaineCourte(s + 4, CapaciteLibelleRessource, &r.Libelle, CapaciteLibelleRessource);
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto& r = *static_cast<const TypeLibelleRessource*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    // Record numbers stay local: the network form carries the resource's identifier instead, which
    // VersLocal turns back into a number.
    PoserI32(d, IdentifiantDeReference(SlotRessource, r.Ressource));
    CopierChaineCourte(&r.Libelle, CapaciteLibelleRessource, d + 4, CapaciteLibelleRessource);
    return true;
}

// Makes the label of resource `ressource` current (index 1).
bool Chercher(TTableModele& table, uint32_t ressource)
{
    // The work record serves as the search key, so whatever it held is lost. Set fields after this
    // call, not before.
    TypeLibelleRessource& cle = EnregistrementCourant<TypeLibelleRessource>(table);
    cle = TypeLibelleRessource{};
    cle.Ressource = ressource;
    XiChercher(table.Handle(), 1);
    return XiStatut() == 1;
}

} // namespace libelleressource
} // namespace

TDefinitionTable DefinitionLibelleRessource(const char* nom, int32_t slot, void (*parDefaut)())
{
    TDefinitionTable d;
    d.Nom = nom;
    d.Slot = slot;
    d.TailleLocale = sizeof(TypeLibelleRessource);
    d.Index = {
        {{{offsetof(TypeLibelleRessource, Ressource), 4, ComparerCardinaux}}, true},
        {{{offsetof(TypeLibelleRessource, Identifiant), 4, ComparerEntiers32}}, false},
    };
    // Index numbers start at 1, so 2 is the second entry above, on Identifiant.
    d.IndexIdentifiant = 2;
    d.Dispositions = {{false, {}, TailleReseauLibelleRessource, libelleressource::VersLocal, nullptr}};
    d.VersReseau = libelleressource::VersReseau;
    d.PileUnite = true;
    d.CreationsParDefaut = parDefaut;
    return d;
}

bool AffecterLibelleRessource(TTableModele& table, uint32_t code, bool (*droit)(), uint32_t ressource,
                              const std::string& libelle)
{
    if (!table.Existe() || !droit())
        return false;
    TGardeTraitementModele garde(code);
    TTableModele& res = TableRessource();
    res.Empiler();
    bool resultat = false;
    if (res.AllerA(ressource)) {
        // The request is not laid out like the network record. The label comes first, a length
        // byte and 73 characters in bytes 0 to 73; bytes 74 and 75 stay zero, and the resource's
        // identifier fills 76 to 79.
        std::vector<uint8_t> requete(80, 0);
        EcrireChaineCourte(libelle, requete.data(), CapaciteLibelleRessource);
        PoserI32(requete.data() + 76, res.IdentifiantCourant());
        TChangementModele c = Requete(code, 0, requete);
        c.Empiler = false;
        // Locally the label is added, or changed when the resource has one.
        resultat = ExecuterChangement(c, [&] {
            IServicesModele& s = ServicesModele();
            table.Initialiser();
            TypeLibelleRessource& r = EnregistrementCourant<TypeLibelleRessource>(table);
            r.Ressource = ressource;
            r.Libelle.Affecter(libelle);
            // Insertion is tried first. When the resource already has a label, the unique index
            // refuses the new record, and the existing one is then found and its text replaced.
            if (XiInserer(table.Handle()) && XiStatut() == 1) {
                s.MarquerArticleModifie(0, table.NumeroTable());
                s.SignalerModificationSession();
            } else if (libelleressource::Chercher(table, ressource)) {
                EnregistrementCourant<TypeLibelleRessource>(table).Libelle.Affecter(libelle);
                if (XiModifier(table.Handle()) && XiStatut() == 0) {
                    s.MarquerArticleModifie(1, table.NumeroTable());
                    s.SignalerModificationSession();
                }
            }
            // Reached also when neither the insertion nor the change succeeded, so true does not
            // prove that a label was written.
            return true;
        });
    }
    res.Depiler();
    return resultat;
}

bool SupprimerLibelleRessource(TTableModele& table, uint32_t code, bool (*droit)(), uint32_t ressource)
{
    if (!table.Existe() || !droit())
        return false;
    TGardeTraitementModele garde(code);
    TTableModele& res = TableRessource();
    res.Empiler();
    bool resultat = false;
    if (res.AllerA(ressource)) {
        TChangementModele c = RequeteDuCourant(res, code);
        c.Empiler = false;
        resultat = ExecuterChangement(c, [&] {
            if (!libelleressource::Chercher(table, ressource))
                return false;
            IServicesModele& s = ServicesModele();
            // The change is marked while the record is still current, before its deletion.
            s.MarquerArticleModifie(2, table.NumeroTable());
            XiSupprimer(table.Handle());
            s.SignalerModificationSession();
            return true;
        });
    }
    res.Depiler();
    return resultat;
}

bool ChercherLibelleDeRessourceCourante(TTableModele& table)
{
    TTableModele& res = TableRessource();
    return table.Existe() && res.Existe() && res.NumeroCourant() != 0 &&
           libelleressource::Chercher(table, res.NumeroCourant());
}

std::string LibelleDeRessourceCourante(TTableModele& table)
{
    if (!table.Existe())
        return {};
    // The search moves the label table and overwrites its work record; the push and pop keep this
    // reading from disturbing the caller's position.
    table.Empiler();
    std::string libelle;
    if (ChercherLibelleDeRessourceCourante(table))
        libelle = std::string(EnregistrementCourant<TypeLibelleRessource>(table).Libelle.Texte());
    table.Depiler();
    return libelle;
}
