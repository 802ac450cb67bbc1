/*
 * Keeps pairs of related subjects as ordinary records, one for each direction, and translates them
 * between local record numbers and network identifiers. Definir hands the table its indexes and
 * conversions; the public functions then create, delete, test and walk relations on that table.
 * Creation and deletion pass ExecuterChangement a request together with a routine that does the
 * local work. The subject and relation tables each have one current record shared by all callers,
 * so functions that move it push the position first and pop it before returning.
 */
#include "model/tables/SupRelationMatieres.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupMatiere.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace relationmatieres {

// Byte offsets shared by the field rows and the index segments: 4 and 8, since the identifier
// fills the first four bytes.
constexpr int32_t A = offsetof(TypeRelationMatieres, MatiereA);
constexpr int32_t B = offsetof(TypeRelationMatieres, MatiereB);

// Before 4.0.99 the two sides are subject record numbers.
const std::vector<TChampReseau> ChampsAvant4099 = {ChampCardinal(0, 4, A), ChampCardinal(4, 4, B)};
// These positions must agree with VersLocalCourant and VersReseau, which place A at byte 0 and B
// at byte 4 by hand.
const std::vector<TChampReseau> ChampsCourants = {ChampReference(0, SlotMatiere, A),
                                                  ChampReference(4, SlotMatiere, B)};

// Number 0 stands for no subject and is ruled out before any read. The record read is discarded;
// only the success of XiLire matters.
bool MatiereVivante(uint32_t numero)
{
    TypeMatiere m;
    return numero != 0 && TableMatiere().Existe() && XiLire(TableMatiere().Handle(), numero, &m);
}

// The numbers are kept when both are live subjects, else both become 0.
bool VersLocalAvant4099(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!ChampsVersLocal(ChampsAvant4099, static_cast<const uint8_t*>(source), 8, destination,
                         sizeof(TypeRelationMatieres)))
        return false;
    auto* r = static_cast<TypeRelationMatieres*>(destination);
    // The eight network bytes hold no identifier, so it comes from the parameter.
    r->Identifiant = identifiant;
    // One dead side clears both: A = 12 live with B = 40 dead gives (0, 0), and the conversion
    // still succeeds.
    if (!MatiereVivante(r->MatiereA) || !MatiereVivante(r->MatiereB))
        r->MatiereA = r->MatiereB = 0;
    return true;
}

// Both identifiers must name a subject.
bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    const uint32_t a = NumeroMatiereDeIdentifiant(LireI32(s));
    const uint32_t b = NumeroMatiereDeIdentifiant(LireI32(s + 4));
    // Both lookups come before the first write, so a refused relation leaves the destination
    // untouched.
    if (a == 0 || b == 0)
        return false;
    auto* r = static_cast<TypeRelationMatieres*>(destination);
    r->Identifiant = identifiant;
    r->MatiereA = a;
    r->MatiereB = b;
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* r = static_cast<const TypeRelationMatieres*>(source);
    // Checked before writing, so a failure leaves no half-filled network record.
    if (!MatiereVivante(r->MatiereA) || !MatiereVivante(r->MatiereB))
        return false;
    auto* d = static_cast<uint8_t*>(destination);
    PoserI32(d, IdentifiantMatiere(r->MatiereA));
    PoserI32(d + 4, IdentifiantMatiere(r->MatiereB));
    return true;
}

// No record is current when the identifier is not found.
bool SelectionParIdentifiant(TTableModele& table, int32_t identifiant)
{
    if (!table.Existe())
        return false;
    // The work record doubles as the search key; the identifier is its first field, hence the
    // write at its start.
    PoserI32(table.Travail(), identifiant);
    XiChercher(table.Handle(), 3);
    return XiStatut() == 1;
}

TDefinitionTable Definir()
{
    const TSegmentIndex a{A, 4, ComparerCardinaux}, b{B, 4, ComparerCardinaux};
    TDefinitionTable d;
    d.Nom = ".RLM";
    d.Slot = SlotRelationMatieres;
    d.TailleLocale = sizeof(TypeRelationMatieres);
    // Indexes are numbered from 1 in this order, and the searches and walks use those numbers:
    // reordering the rows would break them.
    d.Index = {
        {{a, b}, true},
        {{b, a}, true},
        {{{offsetof(TypeRelationMatieres, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {
        {true, {4, 0, 99}, TailleReseauRelationMatieres, VersLocalAvant4099, nullptr, ChampsAvant4099},
        {false, {}, TailleReseauRelationMatieres, VersLocalCourant, nullptr, ChampsCourants},
    };
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.SelectionParIdentifiant = SelectionParIdentifiant;
    d.CreationsParDefaut = CreerRelationsMatieresParDefaut;
    return d;
}

// The unique indexes refuse a pair already stored; the function then answers false and marks
// nothing as modified.
bool Inserer(uint32_t a, uint32_t b)
{
    TTableModele& t = TableRelationMatieres();
    t.Initialiser();
    RelationMatieresCourant().MatiereA = a;
    RelationMatieresCourant().MatiereB = b;
    if (!XiInserer(t.Handle()) || XiStatut() != 1)
        return false;
    ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
    return true;
}

// The relations of a subject, by A (index 1) then by B (index 2).
std::vector<uint32_t> RelationsDe(uint32_t matiere)
{
    TTableModele& t = TableRelationMatieres();
    std::vector<uint32_t> numeros;
    // Both sides hold the subject so that one key serves both indexes. A relation of a subject
    // with itself is found twice: for subject 5 with (5,5), (5,7) and (7,5), index 1 gives two
    // numbers and index 2 gives two more, (5,5) being in both.
    TypeRelationMatieres cle{0, matiere, matiere};
    for (int32_t index : {1, 2})
        t.Parcourir(index, 1, &cle, [&] {
            numeros.push_back(t.NumeroCourant());
            return false;
        });
    return numeros;
}

} // namespace relationmatieres
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationMatieres, TypeRelationMatieres, relationmatieres::Definir)

void CreerRelationsMatieresParDefaut()
{
    TableRelationMatieres().CreerParDefaut(CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT, {});
}

bool CreerRelationMatieres(uint32_t matiereA, uint32_t matiereB)
{
    using namespace relationmatieres;
    TTableModele& t = TableRelationMatieres();
    if (!t.Existe())
        return false;
    TGardeTraitementModele garde(CM_CREER_RELATION_MATIERES);
    // Paired with DepilerMatiere below; a return added between the two would leave the position
    // pushed.
    EmpilerMatiere();
    // Both subjects must be live for the request; the answer names the
    // relation made current, the result is the request's.
    uint8_t requete[8];
    PoserI32(requete, IdentifiantMatiere(matiereA));
    PoserI32(requete + 4, IdentifiantMatiere(matiereB));
    TChangementModele c = RequeteCreation(t, CM_CREER_RELATION_MATIERES, requete);
    c.Empiler = false;
    c.Reponse = TReponseChangement::SelectionSansResultat;
    c.Condition = [&] { return MatiereVivante(matiereA) && MatiereVivante(matiereB); };
    const bool resultat = ExecuterChangement(c, [&] {
        bool insere = Inserer(matiereA, matiereB);
        // Relating 5 and 7 inserts (5,7) and (7,5). For 5 with itself a second insertion would be
        // a duplicate, so it is skipped. The second direction is tried even when the first failed.
        if (matiereA != matiereB)
            insere = Inserer(matiereB, matiereA) && insere;
        ServicesModele().SignalerModificationSession();
        return insere;
    });
    DepilerMatiere();
    return resultat;
}

// Acts on the current record alone; the opposite direction is a separate record and is not looked
// up here.
bool SupprimerRelationMatieres()
{
    return TableRelationMatieres().SupprimerCourant(CM_SUPPRIMER_RELATION_MATIERES);
}

bool SupprimerRelationsMatieresDeMatiere(uint32_t matiere)
{
    TTableModele& t = TableRelationMatieres();
    if (!t.Existe())
        return false;
    TGardeTraitementModele garde(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE);
    EmpilerMatiere();
    // A subject that is not live sends identifier 0, and the local routine then answers true
    // without deleting anything.
    const bool vivante = TableMatiere().AllerA(matiere);
    uint8_t donnees[4];
    PoserI32(donnees, vivante ? TableMatiere().IdentifiantCourant() : 0);
    TChangementModele c = Requete(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, 0, donnees);
    c.Empiler = false;
    const bool resultat = ExecuterChangement(c, [&] {
        if (!vivante)
            return true;
        t.Empiler();
        // The numbers are collected before the first deletion, so deleting cannot disturb the
        // index walk. AllerA skips a number already deleted, as happens with a self relation
        // listed twice.
        for (uint32_t n : relationmatieres::RelationsDe(matiere))
            if (t.AllerA(n))
                static_cast<void>(SupprimerRelationMatieres());
        t.Depiler();
        return true;
    });
    DepilerMatiere();
    return resultat;
}

bool MatieresEnRelation(uint32_t matiereA, uint32_t matiereB)
{
    TTableModele& t = TableRelationMatieres();
    if (!t.Existe())
        return false;
    t.Empiler();
    // The key overwrites the work record, which is why the position is pushed first.
    RelationMatieresCourant().MatiereA = matiereA;
    RelationMatieresCourant().MatiereB = matiereB;
    XiChercher(t.Handle(), 1);
    bool resultat = XiStatut() == 1;
    // With (5,5) stored, the answer is true while subject 5 has MHJ 0 and false when it has MHJ 2.
    // The subject is read by number, so it need not be current.
    if (resultat && matiereA == matiereB) {
        TypeMatiere m{};
        resultat = TableMatiere().Existe() && XiLire(TableMatiere().Handle(), matiereA, &m) && m.MHJ == 0;
    }
    t.Depiler();
    return resultat;
}

// False also covers a missing table and no current subject, so it does not prove that the routine
// was called.
bool ParcourirRelationsMatieresDeMatiereCourante(const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationMatieres();
    if (!t.Existe() || TableMatiere().NumeroCourant() == 0)
        return false;
    return t.ParcourirNumeros(relationmatieres::RelationsDe(TableMatiere().NumeroCourant()), routine);
}
