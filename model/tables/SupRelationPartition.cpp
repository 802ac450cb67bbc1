/*
 * Defines the partition relation table and empties it after loading by moving each relation into
 * the group's own NumeroPartition. Definir hands the frame the indexes, the network layout and
 * that after-load step. The two walks do not look at the relations: they go from a diploma to its
 * partitions through the partition table, and from a group through its number, so for an old base
 * they depend on the migration having run.
 */
#include "model/tables/SupRelationPartition.h"

#include "model/tables/SupPartition.h"
#include "model/tables/SupRessource.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace relationpartition {

#define RP(champ) static_cast<int32_t>(offsetof(TypeRelationPartition, champ))

const std::vector<TChampReseau> Champs = {
    ChampReference(0, SlotPartition, RP(Partition)),
    ChampReference(4, SlotRessource, RP(Groupe)),
};

// The record is built apart, so a refused one leaves the destination untouched; kind 2 is accepted
// without writing anything.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (genre == 2)
        return true;
    TypeRelationPartition r{};
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source), TailleReseauRelationPartition,
                         &r, sizeof r) ||
        r.Partition == 0 || r.Groupe == 0)
        return false;
    r.Identifiant = identifiant;
    *static_cast<TypeRelationPartition*>(destination) = r;
    return true;
}

// The table is never written to the network.
bool VersReseau(const void*, void*, int32_t, uint8_t)
{
    return false;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RLP";
    d.Slot = SlotRelationPartition;
    d.TailleLocale = sizeof(TypeRelationPartition);
    // Indexes are numbered from 1 in this order, so IndexIdentifiant below must follow any
    // reordering.
    d.Index = {
        {{{RP(Partition), 4, ComparerCardinaux}, {RP(Groupe), 4, ComparerCardinaux}}, true},
        {{{RP(Groupe), 4, ComparerCardinaux}, {RP(Partition), 4, ComparerCardinaux}}, false},
        {{{RP(Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {
        {false, {}, TailleReseauRelationPartition, VersLocal, nullptr, Champs}};
    d.VersReseau = VersReseau;
    d.ApresChargement = [](bool etat5) { return MigrerRelationsPartition(etat5); };
    return d;
}

} // namespace relationpartition
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationPartition, TypeRelationPartition, relationpartition::Definir)

int32_t MigrerRelationsPartition(bool)
{
    TTableModele& t = TableRelationPartition();
    TTableModele& p = TablePartition();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !p.Existe() || !r.Existe() || p.Disposition().Taille != 24)
        return 0;
    r.Empiler();
    p.Empiler();
    // Starts again from the first record each time, because the one just handled has been deleted;
    // the break on a failed deletion keeps that record from coming back endlessly.
    while (XiPremier(t.Handle(), 0)) {
        const TypeRelationPartition rel = RelationPartitionCourant();
        // A relation whose partition or group is not found changes no resource but is deleted all
        // the same.
        if (p.AllerA(rel.Partition) && r.AllerA(rel.Groupe)) {
            RessourceCourant().NumeroPartition = PartitionCourant().Numero;
            XiModifier(r.Handle());
        }
        if (!XiSupprimer(t.Handle()))
            break;
    }
    p.Depiler();
    r.Depiler();
    return 0;
}

bool ParcourirPartitionsDeRessourceCourante(const std::function<bool()>& routine)
{
    const TTableModele& r = TableRessource();
    TTableModele& p = TablePartition();
    if (!r.Existe() || !p.Existe() || r.NumeroCourant() == 0)
        return false;
    const TypeRessource& res = RessourceCourant();
    if (res.Genre == GenreDiplome) {
        // One segment of the key is compared, so the diploma alone is filled in.
        TypePartition cle{};
        cle.Diplome = r.NumeroCourant();
        return p.Parcourir(1, 1, &cle, routine);
    }
    if (res.Genre != GenreTD && res.Genre != GenreOption)
        return false;
    p.Empiler();
    // The routine runs at most once here, and its answer becomes the result.
    const bool arrete = SelectionnerPartitionParNumero(res.NumeroPartition) && routine();
    p.Depiler();
    return arrete;
}

bool ParcourirPartitionsDeRessource(uint32_t ressource, const std::function<bool()>& routine)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || ressource == 0)
        return false;
    r.Empiler();
    bool arrete = false;
    if (r.AllerA(ressource)) {
        const uint8_t g = RessourceCourant().Genre;
        if (g >= GenreDiplome && g <= GenreOption)
            arrete = ParcourirPartitionsDeRessourceCourante(routine);
    }
    r.Depiler();
    return arrete;
}

#undef RP
