/*
 * Publishes the groupings, resources of kind GenreRegroupement, as operations of a SOAP port.
 * DeclarerOperationsRegroupements fills the operation table with names, argument names and
 * callbacks. The callbacks share the resource table's current record: getters read it through R(),
 * and searches first write their key into it. Texts are checked against length and space rules
 * before they are used, and refusals carry message keys built from one common word.
 */
#include "webservice/SvcWRegroupements.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/placement/SupDomaineCours.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"
#include "webservice/CoursCommunSvcW.h"
#include "webservice/ClesElementsSvcW.h"
#include "webservice/Soap.h"

namespace {
namespace regroupements_svcw {

constexpr const char* Mot = "Regroupements";
// The sort list that ends the declaration repeats 1 and 13 as literals, so a renumbered index must
// be changed there too.
constexpr int32_t IndexNomEtCode = 1;
constexpr int32_t IndexIdentifiant = 13;
constexpr int32_t IndexGenreIdentifiant = 14;
constexpr uint32_t EffectifMaximum = 999;

// Each cause passed here is also listed by hand in DeclarerOperationsRegroupements; a new one has
// to be added in both places.
std::string Cle(std::string_view cause) { return CleMessageSvcW(Mot, cause); }

// Name: {Nom}Vide, {Nom}AvecEspaces, {Nom}TropLong_D. The code and the
// identifier take their length refusal under "ACode" and "AIdentifiant".
const RegleTexteSvcW RegleNom{30, Cle("NomVide"), Cle("NomAvecEspaces"), Cle("NomTropLong_D")};
// Unlike the name, the code and the identifier have no message key for an empty text.
const RegleTexteSvcW RegleCode{16, {}, Cle("CodeAvecEspaces"), Cle("ACodeTropLong_D")};
const RegleTexteSvcW RegleIdentifiant{80, {}, Cle("IdentifiantAvecEspaces"), Cle("AIdentifiantTropLong_D")};

// Whatever record is current is the one read or written, so the table must stand on the intended
// grouping before any getter below runs.
TypeRessource& R() { return RessourceCourant(); }
std::string Nom() { return std::string(R().Nom.Texte()); }
std::string Code() { return std::string(R().Code.Texte()); }
std::string Identifiant() { return std::string(R().IdentifiantExterne.Texte()); }
std::string Proprietaire() { return std::string(R().Proprietaire.Texte()); }
uint32_t EffectifSaisi() { return static_cast<uint32_t>(R().EffectifSaisi); }
std::string OccupationAnnuelle(std::string separateur)
{
    // The yearly figure is brought up to date first; read before this call, the field could still
    // hold an older value.
    MettreAJourTauxOccupationCourant();
    return TSvcWRegroupements::TexteOccupation(R().OccupationAnnuelle, separateur);
}

// A grouping other than the kind's placeholder (the walks cover the whole table).
bool HorsPlaceholder() { return R().Genre == GenreRegroupement && !EstRessourceVide(); }

// The mark of the current grouping, on its marker relation.
bool Extrait()
{
    // The number is taken before the relation table is touched, since it identifies the grouping
    // whose marker is sought.
    const uint32_t numero = TableRessource().NumeroCourant();
    TTableModele& t = TableRelationRessource();
    if (!t.Existe())
        return false;
    // The selection moves the relation table, so its position is saved here and restored below; an
    // early return added in between would leave it moved. The && keeps the mark from being read
    // when no marker relation was found.
    t.Empiler();
    const bool extrait = SelectionnerRelationMarqueur(numero) && RelationRessourceCourant().Extrait != 0;
    t.Depiler();
    return extrait;
}

// Deletes the set's groupings in ascending order and leaves in it those
// that are still groupings afterwards.
void Supprimer(TypeEnsembleTrie& ensemble)
{
    SupprimerEnsembleRessources(ensemble);
    // The walk goes from the last entry down to 1 because a removal shifts the later ones: of
    // three entries, removing the second brings the third to place 2, already checked. Going
    // upwards would skip it.
    for (int32_t i = ensemble.Nombre; i >= 1; --i)
        if (!CleRegroupementValideSvcW(ensemble[i]))
            EnsembleSupprimerA(i, ensemble);
}

} // namespace regroupements_svcw
} // namespace

// The name is checked before the code, so when both are wrong the caller is told about the name.
CleRegroupement TSvcWRegroupements::CreerRegroupement(std::string nom, std::string code)
{
    using namespace regroupements_svcw;
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    return {CreerRessourceNomCodeSvcW(GenreRegroupement, nom, code, Cle("CreationImpossible_SS"))};
}

CleRegroupement TSvcWRegroupements::AccederRegroupementParNomEtCode(std::string nom, std::string code)
{
    using namespace regroupements_svcw;
    RegleNom.Verifier(nom);
    RegleCode.Verifier(code);
    // The search compares against the key placed in the current record, so this must come before
    // ChercherExact. The name and code passed to the search again serve its error message.
    PoserCleNomRessourceSvcW(GenreRegroupement, 0, nom, "", code);
    return {RegroupementsSvcW().ChercherExact(IndexNomEtCode, Cle("Introuvable_SS"), {nom, code})};
}

void TSvcWRegroupements::ModifierEffectifSaisiRegroupement(CleRegroupement regroupement, uint32_t effectif)
{
    using namespace regroupements_svcw;
    VerifierCleRegroupement(regroupement.Valeur);
    // 999 is accepted and 1000 refused. This bound also makes the later cast to int32_t lossless.
    if (effectif > EffectifMaximum)
        LeverErreurCleSvcW(Cle("EffectifTropGrand"));
    // The first callback tells whether the current grouping already has this count, the second
    // makes the change.
    RegroupementsSvcW().Modifier(
        regroupement.Valeur, [&] { return EffectifSaisi() == effectif; },
        [&] { return ModifierEffectifSaisiRessource(static_cast<int32_t>(effectif)); },
        Cle("EchecModificationEffectif_D"));
}

std::string TSvcWRegroupements::TexteOccupation(int32_t minutes, const std::string& separateur)
{
    const std::string sep = separateur.empty() ? std::string("h") : separateur;
    // Widened to 64 bits before negating, because the lowest int32_t has no positive counterpart
    // in 32 bits.
    const int64_t absolu = minutes < 0 ? -static_cast<int64_t>(minutes) : minutes;
    const int64_t reste = absolu % 60;
    // The sign is written apart since the hours alone can lose it: -30 gives 0 hours and 30
    // minutes, hence "-0h30". Minutes below ten get a zero: 125 gives "2h05".
    return std::string(minutes < 0 ? "-" : "") + IntToStr(absolu / 60) + sep + (reste < 10 ? "0" : "") +
           IntToStr(reste);
}

void DeclarerOperationsRegroupements(TableOperationsSoap& table, size_t port)
{
    using namespace regroupements_svcw;
    PortEntiteSvcW<TypeScalaireSoap::CleRegroupement> p(table, port, RegroupementsSvcW(),
                                                        {"Regroupement", "Regroupements", false});
    p.InitialiseurTrois("Invalide"); // notes the three invalid-key templates
    for (const char* cause :
         {"NomVide", "NomAvecEspaces", "NomTropLong_D", "CodeAvecEspaces", "ACodeTropLong_D",
          "IdentifiantAvecEspaces", "AIdentifiantTropLong_D", "EffectifTropGrand", "CreationImpossible_SS",
          "Introuvable_SS", "IdentifiantIntrouvable_SS", "EchecModificationProprietaireNonAdmin",
          "EchecModificationEffectif_D"})
        p.CleMessage(cause);

    using Texte = ModificateurSvcW<std::string, std::string>;
    // Counting and enumeration share these candidates and the same filter, so that both leave out
    // the placeholder and agree on the total.
    const EntiteSvcW::Candidats regroupements = RessourcesDesGenresSvcW({GenreRegroupement});
    const IdentifiantSvcW identifiant{RegleIdentifiant, ModifierIdentifiantRessource, [](uint32_t cle) {
                                          // Makes the grouping of this key current, as the
                                          // identifier's modification acts on the current record.
                                          XiAllerA(TableRessource().Handle(), cle);
                                          return true;
                                      }};
    // The entered count has getters only, its change being a separate operation, so that the 999
    // limit applies. The yearly occupation is declared for reading alone.
    p.Validite()
        .Filtres()
        .Compte(HorsPlaceholder, regroupements)
        .Enumeration(HorsPlaceholder, regroupements)
        .Operation("CreerRegroupement", {"ANom", "ACode"}, &TSvcWRegroupements::CreerRegroupement)
        .CreationAvecIdentifiant(
            {"ANom", "ACode"}, identifiant, &TSvcWRegroupements::CreerRegroupement,
            [](const std::string& nom, const std::string& code) {
                // Repeats the checks of CreerRegroupement without creating anything; keep the two
                // in step.
                RegleNom.Verifier(nom);
                RegleCode.Verifier(code);
            },
            "SupSvcWRegroupementCreationIdentifiantImpossible_SSS")
        .Suppression(true, Supprimer)
        .Operation("AccederRegroupementParNomEtCode", {"ANom", "ACode"},
                   &TSvcWRegroupements::AccederRegroupementParNomEtCode)
        .AccesParIdentifiant(identifiant,
                             [](const std::string& v) {
                                 // Kind and identifier are both set because the index searched
                                 // combines them; without the kind, the key would keep that of the
                                 // record last current.
                                 if (TableRessource().Existe()) {
                                     R().Genre = GenreRegroupement;
                                     R().IdentifiantExterne.Affecter(v);
                                 }
                                 return RegroupementsSvcW().ChercherExact(IndexGenreIdentifiant,
                                                                          Cle("IdentifiantIntrouvable_SS"), {v});
                             })
        .Champ({"Nom", "Noms"}, {}, Nom, Texte{RegleNom, Nom, ModifierNomRessource})
        .Champ({"Code", "Codes"}, {}, Code, Texte{RegleCode, Code, ModifierCodeRessource})
        .Champ({"Identifiant", "Identifiants"}, {}, Identifiant,
               Texte{RegleIdentifiant, Identifiant, ModifierIdentifiantRessource})
        .Getter({"EffectifSaisi", "EffectifsSaisis"}, {}, EffectifSaisi)
        .Operation("ModifierEffectifSaisiRegroupement", {"ARegroupement", "AEffectif"},
                   &TSvcWRegroupements::ModifierEffectifSaisiRegroupement)
        .TableauGetter({"EffectifSaisi", "EffectifsSaisis"}, {}, EffectifSaisi)
        .Champ({"Proprietaire", "Proprietaires"}, {}, Proprietaire,
               Texte{PreparationProprietaireSvcW(Mot), Proprietaire, ModifierProprietaireRessource})
        .ChampLecture({"OccupationAnnuelle", "OccupationsAnnuelles"}, {"ASeparateur"}, OccupationAnnuelle)
        .CoursDesArticles(CoursDesRessourcesSvcW({GenreRegroupement}))
        .Extraction(Extrait, ExtraireRessource)
        .Tris({{"Cle", 0}, {"NomEtCode", 1}, {"Identifiant", 13}});
}
