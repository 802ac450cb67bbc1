/*
 * Manages subject contributions: records that give a subject, with an optional course type, a
 * duration within a curriculum, a module or a resource. Network records of three layouts are
 * converted to one local form, with identifiers resolved to record numbers and failures collected
 * as texts. Changes test the right to modify curricula, build a request and give
 * ExecuterChangement the local steps, which refuse a subject and type already present in a
 * curriculum concerned. Deleting a contribution also deletes its period contributions. The
 * verifiers look for broken references and unsupported kinds, and correct them by deleting the
 * contribution.
 */
#include "model/tables/SupApportMatiere.h"

#include "dataclient/NetXi.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/tables/SupRelationApportPeriode.h"
#include "model/tables/SupRelationCursusModule.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Erreur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {
namespace apportmatiere {

using A = TypeApportMatiere;

// The literals are cut after the escape because a hexadecimal escape takes every hex digit that
// follows: written in one piece, the d and e of "der" would be read as part of \xE9.
const char* const TexteRessource = "Impossible d'acc\xE9" "der \xE0 la ressource";
const char* const TexteMatiere = "Impossible d'acc\xE9" "der \xE0 la mati\xE8re";
const char* const TexteCursus = "Impossible d'acc\xE9" "der au cursus";
const char* const TexteClasse = "Impossible d'acc\xE9" "der \xE0 la classe";
const char* const TexteModule = "Impossible d'acc\xE9" "der au module";
const char* const TexteTypologie = "Impossible d'acc\xE9" "der \xE0 la typologie de cours";

// The kind decides which table Element points into, so an element number means nothing without its
// kind. SlotDuGenre, TableDuGenre and TexteElement must agree on the kinds they know; for others
// they answer -1, null and null.
int32_t SlotDuGenre(uint8_t genre)
{
    switch (genre) {
    case GenreApportCursus:
        return SlotCursus;
    case GenreApportRessource:
        return SlotRessource;
    case GenreApportModule:
        return SlotModule;
    default:
        return -1;
    }
}

TTableModele* TableDuGenre(uint8_t genre)
{
    switch (genre) {
    case GenreApportCursus:
        return &TableCursus();
    case GenreApportRessource:
        return &TableRessource();
    case GenreApportModule:
        return &TableModule();
    default:
        return nullptr;
    }
}

// The course type an older layout gives: the one named "Cours", none when
// the base has none.
uint32_t TypologieParDefaut()
{
    TTableModele& t = TableTypologieCours();
    if (!t.Existe())
        return 0;
    t.Empiler();
    const uint32_t numero = ChercherTypologieNommeeCours() ? t.NumeroCourant() : 0;
    t.Depiler();
    return numero;
}

// Identifier 0 and an unknown kind's slot of -1 both give record number 0, the mark of no
// reference, without a lookup.
uint32_t Reference(int32_t slot, int32_t identifiant)
{
    return slot < 0 || identifiant == 0 ? 0 : NumeroDeReference(slot, identifiant, 0);
}

// The reading shared by the layouts: the subject and the element resolved,
// each failure noted; true when nothing failed.
bool Resoudre(A& r, int32_t matiere, int32_t element, const char* texteElement, std::vector<std::string>& textes)
{
    // r.Genre must be set before this call, since it selects the table of the element. Both
    // references are tried even when the first fails, so one conversion can report two errors.
    r.Matiere = Reference(SlotMatiere, matiere);
    if (r.Matiere == 0)
        textes.emplace_back(TexteMatiere);
    r.Element = Reference(SlotDuGenre(r.Genre), element);
    // A kind without a text passes here with element 0: the record is accepted, and
    // TVerificateurGenreApportMatiere reports it later.
    if (r.Element == 0 && texteElement)
        textes.emplace_back(texteElement);
    return textes.empty();
}

const char* TexteElement(uint8_t genre)
{
    switch (genre) {
    case GenreApportCursus:
        return TexteCursus;
    case GenreApportRessource:
        return TexteClasse;
    case GenreApportModule:
        return TexteModule;
    default:
        return nullptr;
    }
}

bool VersLocal2064(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    A& r = *static_cast<A*>(destination);
    r.Identifiant = identifiant;
    // This layout has no kind field: its element is read as a resource, and its duration lies at
    // offset 108, after the two identifiers.
    r.Genre = GenreApportRessource;
    r.Duree = LireI32(s + 108);
    r.Typologie = TypologieParDefaut();
    std::vector<std::string> textes;
    // The answer is not needed here, as the texts collected decide the result in
    // ConclureConversion.
    Resoudre(r, LireI32(s), LireI32(s + 4), TexteRessource, textes);
    return ConclureConversion("Export TNetRelationApportMatiere2064", std::move(textes));
}

bool VersLocal4099(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    A& r = *static_cast<A*>(destination);
    r.Identifiant = identifiant;
    r.Duree = LireI32(s);
    r.Genre = s[8];
    // This layout is read without a course type, so the record gets the default one; 0 when the
    // base has no such type.
    r.Typologie = TypologieParDefaut();
    std::vector<std::string> textes;
    Resoudre(r, LireI32(s + 4), LireI32(s + 12), TexteElement(r.Genre), textes);
    return ConclureConversion("Export TNetRelationApportMatiere4099", std::move(textes));
}

bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    A& r = *static_cast<A*>(destination);
    r.Identifiant = identifiant;
    r.Duree = LireI32(s);
    r.Genre = s[8];
    std::vector<std::string> textes;
    // A contribution to a resource is refused in the current layout, though the two older ones
    // still accept it. Matiere, Element and Typologie are left unset in that case, which is
    // harmless only because the conversion fails.
    if (r.Genre == GenreApportRessource) {
        textes.emplace_back("Plus d'apport de classe dans RelationApportMatiere");
    } else {
        Resoudre(r, LireI32(s + 4), LireI32(s + 12), TexteElement(r.Genre), textes);
        const int32_t typologie = LireI32(s + 16);
        r.Typologie = Reference(SlotTypologieCours, typologie);
        // Identifier 0 means no course type and is valid. Only a nonzero identifier that resolves
        // to nothing is an error.
        if (typologie != 0 && r.Typologie == 0)
            textes.emplace_back(TexteTypologie);
    }
    return ConclureConversion("Export TNetRelationApportMatiere", std::move(textes));
}

// The current layout from a local record: false when the subject or the
// element is no live record.
bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const A& r = *static_cast<const A*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    const int32_t matiere = IdentifiantDeReference(SlotMatiere, r.Matiere);
    const int32_t slot = SlotDuGenre(r.Genre);
    // An unknown kind is sent with element 0, while a known kind whose element has no identifier
    // refuses the record.
    const int32_t element = slot < 0 ? 0 : IdentifiantDeReference(slot, r.Element);
    if (matiere == 0 || (slot >= 0 && element == 0))
        return false;
    // Bytes 9 to 11, between the kind and the element, are not written below; clearing the whole
    // record first gives them a fixed value.
    std::fill(d, d + TailleReseauApportMatiere, uint8_t{0});
    PoserI32(d, r.Duree);
    PoserI32(d + 4, matiere);
    d[8] = r.Genre;
    PoserI32(d + 12, element);
    PoserI32(d + 16, r.Typologie == 0 ? 0 : IdentifiantDeReference(SlotTypologieCours, r.Typologie));
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".PAM";
    d.Slot = SlotApportMatiere;
    d.TailleLocale = sizeof(A);
    // The order of the key fields matters: ParcourirApportsMatiereElement walks index 1 on its
    // first two, kind and element. The whole key is unique, so a subject may appear twice under
    // one element if the course types differ.
    d.Index = {
        {{{offsetof(A, Genre), 1, ComparerOctets},
          {offsetof(A, Element), 4, ComparerCardinaux},
          {offsetof(A, Matiere), 4, ComparerCardinaux},
          {offsetof(A, Typologie), 4, ComparerCardinaux}},
         true},
        {{{offsetof(A, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The current layout must stay last: ModifierApportMatiere takes the back of this list to
    // build its request.
    d.Dispositions = {
        {true, {2, 0, 65}, TailleReseauApportMatiere2064, VersLocal2064, "TNetRelationApportMatiere2064"},
        {true, {4, 0, 99}, TailleReseauApportMatiere4099, VersLocal4099, "TNetRelationApportMatiere4099"},
        {false, {}, TailleReseauApportMatiere, VersLocalCourant, "TNetRelationApportMatiere"},
    };
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = CreerApportsMatiereParDefaut;
    // More than one rule can fail on the same record, and correcting the first deletes it. That is
    // why each verifier starts with CourantVivant.
    d.Verificateurs = {
        []() -> TVerificationArticle* { return new TVerificateurMatiereApportMatiere; },
        []() -> TVerificationArticle* { return new TVerificateurTypeApportMatiere; },
        []() -> TVerificationArticle* { return new TVerificateurGenreApportMatiere; },
        []() -> TVerificationArticle* { return new TVerificateurNumeroElementApportMatiere; },
    };
    return d;
}

// The view copies values out of the work record, so a routine that receives it can still read them
// after moving or deleting the record.
TApportMatiere Vue(TTableModele& t)
{
    const A& r = EnregistrementCourant<A>(t);
    return {t.NumeroCourant(), r.Matiere, r.Typologie, r.Duree};
}

// The curricula concerned by a contribution of an element: the curriculum
// itself, the curricula that hold the module, none for a resource.
std::vector<uint32_t> CursusConcernes(uint8_t genre, uint32_t element)
{
    // For example, a module held by curricula 3 and 7 gives {3, 7}. A resource gives an empty
    // list, so ExisteApportMatiereDansCursus finds nothing to refuse for it.
    std::vector<uint32_t> cursus;
    if (genre == GenreApportCursus) {
        cursus.push_back(element);
    } else if (genre == GenreApportModule) {
        TTableModele& m = TableModule();
        if (!m.Existe())
            return cursus;
        m.Empiler();
        if (m.AllerA(element))
            ParcourirRelationsCursusModuleDuModuleCourant([&cursus] {
                cursus.push_back(RelationCursusModuleCourant().Cursus);
                return false;
            });
        m.Depiler();
    }
    return cursus;
}

// The contribution of that key, made current; false when none.
bool ChercherCle(uint8_t genre, uint32_t element, uint32_t matiere, uint32_t typologie)
{
    // All four key fields are set, typologie 0 included, so a contribution without a type is
    // distinct from one with a type. The work record is overwritten even when the search fails.
    TTableModele& t = TableApportMatiere();
    t.Initialiser();
    A& r = ApportMatiereCourant();
    r.Genre = genre;
    r.Element = element;
    r.Matiere = matiere;
    r.Typologie = typologie;
    XiChercher(t.Handle(), 1);
    return XiStatut() == 1;
}

// The record in hand is still live (an earlier rule's correction may have
// deleted it).
bool CourantVivant()
{
    TTableModele& t = TableApportMatiere();
    return EnregistrementVivant(t, t.NumeroCourant());
}

// The correction shared by the four verifiers: the contribution in hand is deleted through
// SupprimerApportMatiere, so its period contributions go with it and the right to modify curricula
// still applies.
TResultat* Corriger(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    static_cast<void>(SupprimerApportMatiere());
    return nullptr;
}

} // namespace apportmatiere
} // namespace

// Lets a converter end with a single return: no text means success, otherwise the texts are
// recorded under the context and the record is refused.
bool ConclureConversion(const char* contexte, std::vector<std::string> textes)
{
    if (textes.empty())
        return true;
    DefinirErreursConversion(contexte, std::move(textes));
    return false;
}

TErreurPossedee ErreurReferenceAbsente(const char* texte, uint32_t numero)
{
    // The number is appended to the text: "no = " with 12 ends in "no = 12". The cast to 64 bits
    // keeps large unsigned record numbers from turning negative.
    return TErreurPossedee(new TErreur(Format("%s%d", {std::string(texte), static_cast<int64_t>(numero)})));
}

bool EnregistrementVivant(TTableModele& table, uint32_t numero)
{
    if (!table.Existe() || numero == 0)
        return false;
    // The record is read into a scratch buffer sized for the table, not into its work record, so
    // unsaved edits there are not overwritten by the test.
    std::vector<uint8_t> tampon(static_cast<std::size_t>(XiTailleEnregistrement(table.Handle())));
    return XiLire(table.Handle(), numero, tampon.data());
}

QZ_DEFINIR_UNITE_TABLE(ApportMatiere, TypeApportMatiere, apportmatiere::Definir)

QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurMatiereApportMatiere, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurTypeApportMatiere, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurGenreApportMatiere, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurNumeroElementApportMatiere, TVerificationArticle)

void CreerApportsMatiereParDefaut()
{
    TableApportMatiere().CreerParDefaut(CM_CREER_APPORTS_MATIERE_PAR_DEFAUT, {});
}

bool AjouterApportMatiere(int32_t duree, uint32_t matiere, uint32_t element, uint32_t typologie, uint8_t genre)
{
    using namespace apportmatiere;
    TTableModele& t = TableApportMatiere();
    if (!t.Existe() || !DroitModifierCursus())
        return false;
    TGardeTraitementModele garde(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT);
    IServicesModele& s = ServicesModele();
    TTableModele* tables[] = {&TableMatiere(), &TableCursus(), &TableRessource(), &TableTypologieCours()};
    for (TTableModele* x : tables)
        if (x->Existe())
            x->Empiler();
    bool resultat = false;
    // An unknown kind gives a null table; the test below stops on it before using it, and the
    // addition answers false.
    TTableModele* elements = TableDuGenre(genre);
    if (EnregistrementVivant(TableMatiere(), matiere) && elements && EnregistrementVivant(*elements, element) &&
        (typologie == 0 || EnregistrementVivant(TableTypologieCours(), typologie))) {
        // The request has its own field order: duration, subject, course type, element, then kind
        // at 16. In the network record the kind is at 8 and the course type at 16, so the two are
        // not interchangeable.
        std::vector<uint8_t> requete(20, 0);
        PoserI32(requete.data(), duree);
        PoserI32(requete.data() + 4, TableMatiere().IdentifiantDe(matiere));
        PoserI32(requete.data() + 8, typologie == 0 ? 0 : TableTypologieCours().IdentifiantDe(typologie));
        PoserI32(requete.data() + 12, elements->IdentifiantDe(element));
        requete[16] = genre;
        TChangementModele c = RequeteCreation(t, CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, requete);
        c.Empiler = false;
        // Locally the duration adds to the contribution of the same key, or
        // a new one is made unless a course of the curriculum has it.
        resultat = ExecuterChangement(c, [&] {
            if (ChercherCle(genre, element, matiere, typologie)) {
                // Adding to an existing contribution accumulates: 60 stored and 30 given make 90.
                // A duration of 0 would change nothing and is answered false, although a new
                // contribution may be created with 0.
                if (duree == 0)
                    return false;
                ApportMatiereCourant().Duree += duree;
                const bool ok = XiModifier(t.Handle());
                s.MarquerArticleModifie(1, t.NumeroTable());
                s.SignalerModificationSession();
                return ok;
            }
            // The exact key was not found, but the same subject and type may sit elsewhere in a
            // curriculum concerned, either directly or through one of its modules.
            if (ExisteApportMatiereDansCursus(matiere, typologie, CursusConcernes(genre, element)))
                return false;
            // The searches above used the work record as key and walked this table, so the record
            // is rebuilt from the arguments.
            t.Initialiser();
            A& r = ApportMatiereCourant();
            r.Genre = genre;
            r.Element = element;
            r.Matiere = matiere;
            r.Duree = duree;
            r.Typologie = typologie;
            const bool ok = XiInserer(t.Handle()) && XiStatut() == 1;
            if (ok)
                s.MarquerArticleModifie(0, t.NumeroTable());
            s.SignalerModificationSession();
            return ok;
        });
    }
    // Positions are popped in the reverse order of the pushes, with the same test of existence, so
    // that pushes and pops match.
    for (auto x = std::rbegin(tables); x != std::rend(tables); ++x)
        if ((*x)->Existe())
            (*x)->Depiler();
    return resultat;
}

bool ModifierApportMatiere()
{
    using namespace apportmatiere;
    TTableModele& t = TableApportMatiere();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCursus())
        return false;
    // The request carries the work record as a network record; the
    // identifier goes as it is, 0 included.
    const A nouveau = ApportMatiereCourant();
    std::vector<uint8_t> requete(TailleReseauApportMatiere, 0);
    const bool converti =
        t.VersReseau(t.Definition().Dispositions.back(), &nouveau, requete.data(), t.IdentifiantCourant(), 1);
    TChangementModele c = RequeteDuCourant(t, CM_MODIFIER_APPORT_MATIERE, requete);
    // A record that could not be converted, for lack of a live subject or element, fails the
    // condition of the change.
    c.Condition = [converti] { return converti; };
    return ExecuterChangement(c, [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t numero = t.NumeroCourant();
        A ancien{};
        // The stored version is read into its own buffer to learn what the caller edited.
        if (!XiLire(t.Handle(), numero, &ancien))
            return false;
        // The search would find the stored record itself when subject and type are unchanged, and
        // a change of duration alone would then be refused. It is therefore made only when one of
        // the two differs.
        if (ancien.Matiere != nouveau.Matiere || ancien.Typologie != nouveau.Typologie) {
            if (ExisteApportMatiereDansCursus(nouveau.Matiere, nouveau.Typologie,
                                              CursusConcernes(nouveau.Genre, nouveau.Element))) {
                // A refusal returns the table to the record that the search may have left.
                XiAllerA(t.Handle(), numero);
                return false;
            }
            // Period contributions are dropped only when the kind of the course type changes;
            // moving between two types of the same kind keeps them.
            if (GenreTypologieCours(ancien.Typologie) != GenreTypologieCours(nouveau.Typologie))
                SupprimerApportsPeriodeDApport(numero);
        }
        // The table is brought back to the record before writing, then the saved edits replace
        // what was loaded. In the other order the edits would be lost.
        if (!XiAllerA(t.Handle(), numero))
            return false;
        ApportMatiereCourant() = nouveau;
        const bool ok = XiModifier(t.Handle());
        if (ok)
            s.MarquerArticleModifie(1, t.NumeroTable());
        s.SignalerModificationSession();
        return ok;
    });
}

bool ModifierMatiereApportMatiere(uint32_t matiere)
{
    if (!TableApportMatiere().Existe())
        return false;
    // The new value is placed in the work record, from which ModifierApportMatiere takes it; other
    // unsaved edits there are written along with it.
    ApportMatiereCourant().Matiere = matiere;
    return ModifierApportMatiere();
}

bool ModifierDureeApportMatiere(int32_t duree)
{
    if (!TableApportMatiere().Existe())
        return false;
    ApportMatiereCourant().Duree = duree;
    return ModifierApportMatiere();
}

bool SupprimerApportMatiere()
{
    TTableModele& t = TableApportMatiere();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCursus())
        return false;
    // The number is kept because both the dependent deletion and the final test need it once the
    // record may be gone.
    const uint32_t numero = t.NumeroCourant();
    static_cast<void>(
        t.SupprimerCourant(CM_SUPPRIMER_APPORT_MATIERE, [numero] { SupprimerApportsPeriodeDApport(numero); }));
    // Success is judged by reading the record again, so a deletion that did not take place answers
    // false.
    return !EnregistrementVivant(t, numero);
}

bool SupprimerApportsDeMatiere(uint32_t matiere)
{
    TTableModele& t = TableApportMatiere();
    if (!t.Existe())
        return true;
    // Outside exclusive mode the server's answer; locally true.
    std::vector<uint8_t> requete(4);
    PoserI32(requete.data(), IdentifiantDeReference(SlotMatiere, matiere));
    return ExecuterChangement(Requete(CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE, 0, requete), [&] {
        TTableModele& m = TableMatiere();
        if (!m.Existe())
            return true;
        m.Empiler();
        if (m.AllerA(matiere))
            ParcourirApportsDeMatiereCourante([](const TApportMatiere&) {
                // The outcome of one deletion is ignored and the walk goes on, so true here does
                // not prove that every contribution is gone.
                static_cast<void>(SupprimerApportMatiere());
                return false;
            });
        m.Depiler();
        return true;
    });
}

bool SupprimerApportsMatiereElement(uint32_t element, uint8_t genre)
{
    TTableModele& t = TableApportMatiere();
    if (!t.Existe())
        return true;
    // Outside exclusive mode the server's answer; locally true.
    std::vector<uint8_t> requete(8, 0);
    // The kind fills byte 0 and the element's identifier bytes 4 to 7; an unknown kind sends
    // identifier 0.
    requete[0] = genre;
    const int32_t slot = apportmatiere::SlotDuGenre(genre);
    PoserI32(requete.data() + 4, slot < 0 ? 0 : IdentifiantDeReference(slot, element));
    return ExecuterChangement(Requete(CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE, 0, requete), [&] {
        ParcourirApportsMatiereElement(genre, element, [](const TApportMatiere&) {
            static_cast<void>(SupprimerApportMatiere());
            return false;
        });
        return true;
    });
}

bool ParcourirApportsDeMatiereCourante(const std::function<bool(const TApportMatiere&)>& routine)
{
    TTableModele& t = TableApportMatiere();
    TTableModele& m = TableMatiere();
    if (!t.Existe() || !m.Existe() || m.NumeroCourant() == 0)
        return false;
    const uint32_t matiere = m.NumeroCourant();
    std::vector<uint32_t> numeros;
    // No index starts with the subject, so the whole table is walked through index 2 and filtered.
    // Numbers are collected first, which lets the routine delete records, as
    // SupprimerApportsDeMatiere does.
    t.Parcourir(2, 0, nullptr, [&] {
        if (ApportMatiereCourant().Matiere == matiere)
            numeros.push_back(t.NumeroCourant());
        return false;
    });
    // Index 2 follows identifiers; sorting makes the visits follow record numbers.
    std::sort(numeros.begin(), numeros.end());
    t.Empiler();
    bool arrete = false;
    for (uint32_t n : numeros)
        if (t.AllerA(n) && routine(apportmatiere::Vue(t))) {
            arrete = true;
            break;
        }
    t.Depiler();
    return arrete;
}

bool ParcourirApportsMatiereElement(uint8_t genre, uint32_t element,
                                   const std::function<bool(const TApportMatiere&)>& routine)
{
    TTableModele& t = TableApportMatiere();
    if (!t.Existe() || element == 0)
        return false;
    apportmatiere::A cle{};
    cle.Genre = genre;
    cle.Element = element;
    return t.Parcourir(1, 2, &cle, [&] { return routine(apportmatiere::Vue(t)); });
}

bool ExisteApportMatiereDansCursus(uint32_t matiere, uint32_t typologie, const std::vector<uint32_t>& cursus)
{
    // The predicate doubles as a walk routine: answering true on a match stops the walk, and the
    // walk's own true then means found.
    auto meme = [matiere, typologie](const TApportMatiere& a) {
        return a.Matiere == matiere && a.Typologie == typologie;
    };
    for (uint32_t c : cursus) {
        if (ParcourirApportsMatiereElement(GenreApportCursus, c, meme))
            return true;
        // The walks are nested: for a curriculum holding modules 8 and 9, the contributions of 8
        // are tried, then those of 9, and a match in either stops both levels. An empty list of
        // curricula gives false.
        if (ParcourirRelationsCursusModuleDuCursus(c, [&meme] {
                return ParcourirApportsMatiereElement(GenreApportModule, RelationCursusModuleCourant().Module, meme);
            }))
            return true;
    }
    return false;
}

TErreurPossedee TVerificateurMatiereApportMatiere::VerifierArticle(TOptionsVerificationArticle&)
{
    using namespace apportmatiere;
    if (!CourantVivant())
        return nullptr;
    const uint32_t matiere = ApportMatiereCourant().Matiere;
    if (EnregistrementVivant(TableMatiere(), matiere))
        return nullptr;
    return ErreurReferenceAbsente("Impossible d'acc\xE8" "der \xE0 la mati\xE8re no = ", matiere);
}

TResultat* TVerificateurMatiereApportMatiere::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return apportmatiere::Corriger(options);
}

TErreurPossedee TVerificateurTypeApportMatiere::VerifierArticle(TOptionsVerificationArticle&)
{
    using namespace apportmatiere;
    if (!CourantVivant())
        return nullptr;
    const uint32_t typologie = ApportMatiereCourant().Typologie;
    // A contribution without a course type is valid.
    if (typologie == 0)
        return nullptr;
    if (!EnregistrementVivant(TableTypologieCours(), typologie))
        return ErreurReferenceAbsente("Impossible d'acc\xE8" "der au type no = ", typologie);
    // An existing type is still refused when its kind is 0.
    if (GenreTypologieCours(typologie) == 0)
        return TErreurPossedee(new TErreur("Structure de type incompatible avec l'apport mati\xE8re"));
    return nullptr;
}

TResultat* TVerificateurTypeApportMatiere::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return apportmatiere::Corriger(options);
}

TErreurPossedee TVerificateurGenreApportMatiere::VerifierArticle(TOptionsVerificationArticle&)
{
    if (!apportmatiere::CourantVivant())
        return nullptr;
    const uint8_t genre = ApportMatiereCourant().Genre;
    // Resource contributions fail here too, in line with the current layout: those brought in by
    // an older layout are reported by this rule.
    if (genre == GenreApportCursus || genre == GenreApportModule)
        return nullptr;
    return TErreurPossedee(new TErreur("Genre apport mati\xE8re incompatible"));
}

TResultat* TVerificateurGenreApportMatiere::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return apportmatiere::Corriger(options);
}

TErreurPossedee TVerificateurNumeroElementApportMatiere::VerifierArticle(TOptionsVerificationArticle&)
{
    using namespace apportmatiere;
    if (!CourantVivant())
        return nullptr;
    const A& r = ApportMatiereCourant();
    // Kinds other than curriculum and module are left to the kind verifier, so one fault is not
    // reported twice.
    if (r.Genre == GenreApportCursus && !EnregistrementVivant(TableCursus(), r.Element))
        return ErreurReferenceAbsente("Impossible d'acc\xE8" "der au cursus no = ", r.Element);
    if (r.Genre == GenreApportModule && !EnregistrementVivant(TableModule(), r.Element))
        return ErreurReferenceAbsente("Impossible d'acc\xE8" "der au module no = ", r.Element);
    return nullptr;
}

TResultat* TVerificateurNumeroElementApportMatiere::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return apportmatiere::Corriger(options);
}
