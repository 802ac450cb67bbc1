/*
 * Keeps the user's visibility of each resource in a local table keyed by kind and creation number,
 * and derives from it the visibility of resource relations. Missing records are created from the
 * owner's visibility, then saved to and reloaded from the user-parameter stream. Lookups go from a
 * resource to its key, then through one search that moves the table's position, so functions that
 * must not disturb it stack it first. The relation rules at the end combine these lookups
 * according to the kinds of the two sides.
 */
#include "model/preferences/SupVisibiliteRessource.h"

#include "model/frame/ServicesModele.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/placement/SupParcours.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"
#include "runtime/Stream.h"

#include <cstddef>

namespace {

TypeHandleXi table = nullptr;

// The resource of that creation number: its record number (0 when none);
// the resource position is kept.
uint32_t RessourceDeNumeroCreation(uint32_t numeroCreation, uint8_t& genre)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return 0;
    // The search below overwrites the resource work record and position, so both results are taken
    // before the stack is restored.
    EmpilerRessource();
    t.Initialiser();
    RessourceCourant().NumeroCreation = numeroCreation;
    XiChercher(t.Handle(), 6);
    uint32_t numero = 0;
    if (XiStatut() == 1) {
        numero = t.NumeroCourant();
        genre = RessourceCourant().Genre;
    }
    DepilerRessource();
    return numero;
}

// Leaves the table on the record found, so the caller can read the work record at once. A caller
// that must keep the table's position has to stack it around this call.
bool Chercher(uint32_t numeroCreation, uint8_t genre)
{
    if (!table)
        return false;
    ViderVisibilite();
    VisibiliteCourante().NumeroCreation = numeroCreation;
    VisibiliteCourante().Genre = genre;
    XiChercher(table, 1);
    return XiStatut() == 1;
}

} // namespace

TypeHandleXi TableVisibilite() { return table; }

void CreerTableVisibilite()
{
    LibererTableVisibilite();
    XiCreer(table, 0, TailleVisibiliteRessource, 1);
    XiDefinirIndex(table, 1, 2, false);
    // Kind is the leading segment, so index order, and thus the order of the saved records, groups
    // the resources by kind and then by creation number.
    XiDefinirSegmentDecalage(table, 1, 1, offsetof(TypeVisibiliteRessource, Genre), 0, ComparerOctets);
    XiDefinirSegmentDecalage(table, 1, 2, offsetof(TypeVisibiliteRessource, NumeroCreation), 0, ComparerCardinaux);
}

void LibererTableVisibilite()
{
    XiLiberer(table);
    // Every other function tests this pointer to know whether the table exists, so it must not
    // outlive the freed table.
    table = nullptr;
}

void ViderVisibilite()
{
    if (table)
        VisibiliteCourante() = {};
}

// Dereferences the work record without a test, so the table must exist.
TypeVisibiliteRessource& VisibiliteCourante() { return *static_cast<TypeVisibiliteRessource*>(XiTravail(table)); }

// The result tells whether the stream stands just after the block, not whether records were kept:
// a versioned block that is skipped also gives true.
bool LireVisibilite(Stream& flux, bool versionne, int32_t nombre)
{
    int32_t taille = TailleVisibiliteRessource;
    if (versionne) {
        uint8_t entete[8];
        if (flux.Read(entete, 8) != 8)
            return false;
        nombre = LireI32(entete);
        taille = LireI32(entete + 4);
    }
    if (nombre < 0 || taille < 0)
        return false;
    const int64_t debut = flux.Position();
    // The product is taken in 64 bits because two large int32 values from the header would
    // overflow 32 bits.
    const int64_t longueur = static_cast<int64_t>(nombre) * taille;
    if (versionne && longueur > flux.Remaining())
        return false;
    // An older block has its size fixed at 8, so it comes here only when there is no table. A
    // versioned block of 3 records of 12 bytes moves the stream 36 bytes past its start.
    if (taille != TailleVisibiliteRessource || !table) {
        flux.SetPosition(debut + longueur);
        return true;
    }
    for (int32_t i = 0; i < nombre; ++i) {
        uint8_t o[TailleVisibiliteRessource];
        if (flux.Read(o, TailleVisibiliteRessource) != TailleVisibiliteRessource) {
            // Without a header the count is only the caller's word, so a short read is a failure;
            // with one, the end of the block is known and can be reached.
            if (!versionne)
                return false;
            flux.SetPosition(debut + longueur);
            return true;
        }
        const uint32_t numeroCreation = LireU32(o);
        uint8_t genre = 0xFF;
        // The kind must match as well as the number: a record for creation number 7 saved with
        // another kind than resource 7 has now is dropped.
        if (RessourceDeNumeroCreation(numeroCreation, genre) == 0 || genre != o[4])
            continue;
        ViderVisibilite();
        TypeVisibiliteRessource& v = VisibiliteCourante();
        v.NumeroCreation = numeroCreation;
        v.Genre = o[4];
        v.Visible = o[5];
        XiInserer(table);
    }
    return true;
}

bool EcrireVisibilite(Stream& flux)
{
    std::vector<uint8_t> o;
    // The count and size come first even without a table, so an empty block is still 8 bytes that
    // the reader accepts. Three records give 8 + 24 = 32 bytes.
    AjouterI32(o, static_cast<int32_t>(table ? XiNombre(table) : 0));
    AjouterI32(o, TailleVisibiliteRessource);
    if (table) {
        TypeCurseurXi curseur;
        TypeVisibiliteRessource v{};
        const TypeVisibiliteRessource zero{};
        // The all-zero record is the lower bound of the walk, so it starts at the beginning of the
        // index.
        XiOuvrirCurseur(curseur, table, 1, &zero);
        while (XiCurseurSuivant(curseur, &v)) {
            AjouterU32(o, v.NumeroCreation);
            AjouterU8(o, v.Genre);
            AjouterU8(o, v.Visible);
            AjouterU16(o, 0);
        }
    }
    return flux.Write(o.data(), static_cast<int64_t>(o.size())) == static_cast<int64_t>(o.size());
}

// Translates the record number into the creation number and kind that form the key. The index is
// not unique and nothing here looks for an existing record, so the caller must search first.
bool CreerVisibiliteRessource(uint32_t ressource, bool visible)
{
    if (!table)
        return false;
    TypeRessource r{};
    if (!TableRessource().Existe() || ressource == 0 || !XiLire(TableRessource().Handle(), ressource, &r))
        return false;
    ViderVisibilite();
    TypeVisibiliteRessource& v = VisibiliteCourante();
    v.NumeroCreation = r.NumeroCreation;
    v.Genre = r.Genre;
    v.Visible = visible ? 1 : 0;
    if (!XiInserer(table))
        return false;
    ServicesModele().SignalerModificationSession();
    return true;
}

bool SelectionnerVisibiliteRessourceCourante()
{
    const TTableModele& t = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    return Chercher(RessourceCourant().NumeroCreation, RessourceCourant().Genre);
}

uint8_t VisibiliteRessourceCourante()
{
    return SelectionnerVisibiliteRessourceCourante() ? VisibiliteCourante().Visible : 0;
}

uint8_t VisibiliteRessource(uint32_t ressource)
{
    TypeRessource r{};
    if (!table || !TableRessource().Existe() || ressource == 0 || !XiLire(TableRessource().Handle(), ressource, &r))
        return 0;
    // The byte is read before the position is restored, since restoring moves the table off the
    // record found.
    XiEmpiler(table);
    const uint8_t v = Chercher(r.NumeroCreation, r.Genre) ? VisibiliteCourante().Visible : 0;
    XiDepiler(table);
    return v;
}

void SupprimerVisibiliteRessourceCourante()
{
    if (!SelectionnerVisibiliteRessourceCourante())
        return;
    XiSupprimer(table);
    ServicesModele().SignalerModificationSession();
}

// True means that everything is visible or that a record was just created; false means that
// nothing was done, because a record already existed or there was no table or current resource.
bool CalculerVisibiliteRessourceCourante()
{
    if (ToutEstVisible())
        return true;
    const TTableModele& t = TableRessource();
    if (!table || !t.Existe() || t.NumeroCourant() == 0)
        return false;
    XiEmpiler(table);
    if (SelectionnerVisibiliteRessourceCourante()) {
        XiDepiler(table);
        return false;
    }
    XiDepiler(table);
    const std::string proprietaire(RessourceCourant().Proprietaire.Texte());
    // A record that exists is never recomputed here, so a later change of the owner's preference
    // reaches it only once the record has been deleted.
    return CreerVisibiliteRessource(t.NumeroCourant(), VisibiliteProprietaire(proprietaire) != 0);
}

void RecalculerVisibilites()
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return;
    t.Parcourir(6, 0, nullptr, [] { // creation-number order
        CalculerVisibiliteRessourceCourante();
        return false;
    });
}

bool EstVisibleAvecDiplome()
{
    if (ParametresUtilisateur().FiltrageVisibilite == 0)
        return true;
    if (VisibiliteRessourceCourante() == 0)
        return false;
    const uint8_t genre = RessourceCourant().Genre;
    if (genre != GenreTD && genre != GenreOption)
        return true;
    // A TD or option attached to no diploma gives 0 and counts as hidden, even when its own record
    // is visible.
    const uint32_t diplome = RessourceDeRattachementCourante();
    return diplome != 0 && VisibiliteRessource(diplome) != 0;
}

namespace visibilite_relation {

bool Visible(uint32_t ressource)
{
    return ressource != 0 && VisibiliteRessource(ressource) != 0;
}

// A room, or a room group one of whose rooms is visible.
bool SalleVisible(uint32_t salle)
{
    if (Visible(salle))
        return true;
    if (!EstGroupeDeSallesNumero(salle))
        return false;
    TTableModele& t = TableRessource();
    bool trouvee = false;
    // Going to the group and walking its rooms moves the resource table, so the caller's resource
    // is stacked. The walk ends at the first visible room.
    t.Empiler();
    if (t.AllerA(salle))
        ParcourirSallesDuGroupe([&trouvee] {
            trouvee = Visible(TableRessource().NumeroCourant());
            return trouvee;
        });
    t.Depiler();
    return trouvee;
}

bool Calculer(const TypeRelationRessource& r)
{
    const bool contenue = r.GenreA == GenreTD || r.GenreA == GenreOption || r.GenreA == GenreSalle;
    // This test precedes the filter test, so a TD, option or room linked to anything but itself
    // stays hidden even with the filter off.
    if (contenue && r.A != r.B)
        return false;
    if (ParametresUtilisateur().FiltrageVisibilite == 0)
        return true;
    switch (r.GenreB) {
    case GenreDiplome:
        // When side A is a GenreRegroupement resource, its own visibility decides and side B is
        // not looked at.
        return r.GenreA == GenreRegroupement ? Visible(r.A) : Visible(r.B);
    case GenreTD:
    case GenreOption:
        if (r.GenreA == GenreDiplome)
            return Visible(r.A) && Visible(r.B);
        if (r.GenreA == GenreRegroupement)
            return Visible(r.A);
        // Here side A is neither a diploma nor a GenreRegroupement resource, so the diploma is
        // found from B, and both it and B must be visible.
        return Visible(DiplomeDeRessource(r.B)) && Visible(r.B);
    case GenreSalle:
        return SalleVisible(r.B);
    default:
        return Visible(r.B);
    }
}

} // namespace visibilite_relation

bool RecalculerVisibiliteRelation()
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The record number is noted before the calculation so that the relation can be found again
    // afterwards.
    const uint32_t numero = t.NumeroCourant();
    const uint8_t visible = visibilite_relation::Calculer(RelationRessourceCourant()) ? 1 : 0;
    // The walks above may have moved the relation table: back to the relation.
    if (t.NumeroCourant() != numero && !t.AllerA(numero))
        return false;
    TypeRelationRessource& r = RelationRessourceCourant();
    // The record is written only when the byte differs, which avoids a needless table
    // modification. The result is false on every path and says nothing about the visibility.
    if (r.Visible != visible) {
        r.Visible = visible;
        XiModifier(t.Handle());
    }
    return false;
}
