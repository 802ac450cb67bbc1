/*
 * Calls the operations of the subjects port by name, as a web-service request would, and checks
 * returned values, refusal texts and what is left in the local tables. The fixture installs
 * counting model services, fills the user base, then declares and creates the subject and relation
 * tables before adding subjects. Tests go through Appeler for calls expected to succeed and Refus
 * for the text of a refusal, and some move the subject table's current record directly to prepare
 * or read a field. Users, tables, table slots, last identifiers and the services pointer are
 * shared by the whole process, so TearDown must undo what SetUp put there.
 */
#include "webservice/SvcWMatieres.h"

#include "AppelsSvcW.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/SupNetBase.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupRelationMatieres.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

namespace {

// Both tables are declared with this same four-part version, 6.0.7.0.
TypeVersion Version607()
{
    TypeVersion v;
    v.Parties = {6, 0, 7, 0};
    return v;
}

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// Model services that count the requests sent to the data server (every
// one accepted, with no answer data); exclusive mode unless told.
struct ServicesComptes : IServicesModele {
    bool HorsModeExclusif() override { return !Exclusif; }
    bool EnvoyerRequeteAuServeur(uint32_t code, int32_t, std::span<const uint8_t>, std::vector<uint8_t>*, uint32_t,
                                 bool) override
    {
        // Only the code is kept, so a test can count requests and tell them apart but not inspect
        // their content.
        Requetes.push_back(code);
        return true;
    }
    void EmpilerTraitement(uint32_t code) override { Pile.push_back(code); }
    // Needs a matching EmpilerTraitement before it, since pop_back on an empty vector is
    // undefined.
    void DepilerTraitement() override { Pile.pop_back(); }
    uint32_t TraitementCourant() override { return Pile.empty() ? 0 : Pile.back(); }
    void MarquerArticleModifie(uint8_t, int32_t) override {}
    void SignalerModificationSession() override {}

    bool Exclusif = true;
    std::vector<uint32_t> Requetes;
    std::vector<uint32_t> Pile;
};

// The subjects port over a small local base (exclusive mode): the empty
// subject first, then three subjects, the supervisor connected.
class SvcWMatieres : public ::testing::Test, public AppelsSvcW<SvcWMatieres> {
protected:
    void SetUp() override
    {
        // The previous services are kept because the pointer installed here refers to a member of
        // the fixture and must be replaced before the fixture is destroyed.
        precedents = InstallerServicesModele(&services);
        BaseUtilisateurs().Vider();
        AjouterUtilisateur(1, CODE_SUPERVISEUR, "Superviseur");
        AjouterUtilisateur(2, "DUP", "Dupont");
        // A fatal assertion inside a helper only leaves that helper; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        DerniersIdentifiants.fill(0);
        // Each table is declared before it is created, and the subject table is put in its slot in
        // between.
        TableMatiere().Declarer(Version607(), SlotMatiere);
        TableRelationMatieres().Declarer(Version607(), SlotRelationMatieres);
        DefinirTableDuSlot(SlotMatiere, &TableMatiere());
        CreerTableMatiere();
        CreerTableRelationMatieres();
        // Made through the model function rather than the port, and before the other subjects, so
        // that it takes the first place in the base.
        ASSERT_TRUE(CreerMatiere("", "", true)); // the empty subject
        vide = MatiereVide();
        ASSERT_NE(vide, 0u);
        // The creation order is deliberately not alphabetical in effect: Maths, Anglais, Chimie
        // lets the sorting test tell sorted keys from keys in creation order.
        for (const auto& [libelle, code] : {std::pair{"Maths", "MAT"}, {"Anglais", "ANG"}, {"Chimie", "CHI"}})
            cles.push_back(std::get<uint32_t>(Appeler("CreerMatiere", {std::string(libelle), std::string(code)})));
    }
    void TearDown() override
    {
        // The slot is cleared before the table is released so that it does not keep pointing at
        // it. The previous services come back last, which leaves the counting ones in place during
        // the release.
        DefinirTableDuSlot(SlotMatiere, nullptr);
        LibererTableRelationMatieres();
        LibererTableMatiere();
        DerniersIdentifiants.fill(0);
        BaseUtilisateurs().Vider();
        InstallerServicesModele(precedents);
    }
    static void AjouterUtilisateur(uint32_t numero, const std::string& code, const std::string& nom)
    {
        TypeUtilisateur u;
        u.Numero = numero;
        u.Code = code;
        u.Nom = nom;
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
    }

    // The text of a composite of the port's templates of `cause`.
    static std::string Composite(const std::string& cause, std::initializer_list<std::string> elements)
    {
        TypeChaineComposee c;
        // The singular key takes the cause as it is, the two others add an "s": "Invalide" gives
        // SupSvcWMatieresUneMatiereInvalide, then SupSvcWMatieresDeuxMatieresInvalides and
        // SupSvcWMatieresTroisMatieresInvalides.
        InitialiserChaineComposeeCles("SupSvcWMatieresUneMatiere" + cause, "SupSvcWMatieresDeuxMatieres" + cause + "s",
                                      "SupSvcWMatieresTroisMatieres" + cause + "s", c);
        for (const std::string& e : elements)
            AjouterAChaineComposee(e, c);
        return ChaineComposeeEnTexte(c);
    }
    // A value holding another type makes std::get throw, which fails the test.
    static std::string Chaine(const ValeurSoap& v) { return std::get<std::string>(v); }

    ServicesComptes services;
    IServicesModele* precedents = nullptr;
    uint32_t vide = 0;
    V cles; // Maths, Anglais, Chimie
};

TEST_F(SvcWMatieres, CountEnumerationAndValidityLeaveTheEmptySubjectOut)
{
    // The table holds four records here, the empty subject included, yet three are counted.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreMatieres", {})), 3u);
    EXPECT_EQ(std::get<V>(Appeler("ToutesLesMatieres", {})), cles);
    for (uint32_t cle : {vide, 0u, 999u})
        EXPECT_FALSE(std::get<bool>(Appeler("CleMatiereEstValide", {cle}))) << cle;
    // Refused keys come back in the order they were given: Anglais is dropped, the empty subject
    // and 0 remain.
    EXPECT_EQ(std::get<V>(Appeler("ClesMatieresInvalidesTableauDeMatieres", {V{cles[1], vide, 0}})), (V{vide, 0}));
    EXPECT_EQ(Refus("LibelleMatiere", {vide}), Composite("Invalide", {IntToStr(vide)}));
}

TEST_F(SvcWMatieres, CreatedSubjectIsFoundByLabelAndCodeAndSortedByItsIndexes)
{
    const uint32_t cle = std::get<uint32_t>(Appeler("CreerMatiere", {std::string("Physique"), std::string("PHY")}));
    EXPECT_EQ(std::get<uint32_t>(Appeler("AccederMatiereParLibelleEtCode", {std::string("Physique"),
                                                                            std::string("PHY")})),
              cle);
    // The code must match in full: "PH" does not find "PHY".
    EXPECT_EQ(Refus("AccederMatiereParLibelleEtCode", {std::string("Physique"), std::string("PH")}),
              Texte("SupSvcWMatieresIntrouvable_SS", {"Physique", "PH"}));
    EXPECT_EQ(Refus("CreerMatiere", {std::string("Physique"), std::string("PHY")}),
              Texte("SupSvcWMatieresCreationImpossible_SS", {"Physique", "PHY"}) + Serveur());
    // By label the order is Anglais, Chimie, Maths, Physique; by code below, ANG, MAT, PHY.
    EXPECT_EQ(std::get<V>(Appeler("TrierTableauDeMatieresParLibelleEtCode", {V{cle, cles[0], cles[1], cles[2]}})),
              (V{cles[1], cles[2], cles[0], cle}));
    EXPECT_EQ(std::get<V>(Appeler("TrierTableauDeMatieresParCodeEtLibelle", {V{cle, cles[0], cles[1]}})),
              (V{cles[1], cles[0], cle}));
}

TEST_F(SvcWMatieres, TextsAreCheckedBeforeAnySearchOrChange)
{
    const std::string label31(31, 'L');
    // Each over-long text exceeds its limit by exactly one character: 31 for 30, 17 for 16, 66 for
    // 65. The limit itself is the argument of the expected message.
    struct Cas {
        const char* Operation;
        ArgumentsSoap Arguments;
        std::string Attendu;
    } cas[] = {
        {"AccederMatiereParLibelleEtCode", {label31, std::string("X")},
         Texte("SupSvcWMatieresLibelleTropLong_D", {30})},
        {"AccederMatiereParLibelleEtCode", {std::string(""), std::string("X")}, Texte("SupSvcWMatieresLibelleVide")},
        {"CreerMatiere", {std::string("Bio"), std::string("B ")}, Texte("SupSvcWMatieresCodeAvecEspaces")},
        {"CreerMatiere", {std::string("Bio"), std::string(17, 'C')}, Texte("SupSvcWMatieresCodeTropLong_D", {16})},
        {"ModifierLibelleLongMatiere", {cles[0], std::string(66, 'x')},
         Texte("SupSvcWMatieresLibelleLongTropLong_D", {65})},
        {"AccederMatiereParIdentifiant", {std::string(" id")}, Texte("SupSvcWMatieresIdentifiantAvecEspaces")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Refus(c.Operation, c.Arguments), c.Attendu) << c.Operation;
    // Still three subjects, so the two refused creations added nothing.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreMatieres", {})), 3u);
    // A blank inside a text is accepted.
    Appeler("ModifierLibelleMatiere", {cles[0], std::string("Maths sup")});
    EXPECT_EQ(Chaine(Appeler("LibelleMatiere", {cles[0]})), "Maths sup");
}

TEST_F(SvcWMatieres, HourMaximaAreReadAsPlacesOfTheGrid)
{
    // The expected places below assume half-hour places: "1,5" is 3 and "2h30" is 5, while "1:15"
    // would be 2.5 and is refused.
    ASSERT_EQ(PlacesParHeure, 2u);
    const int32_t jour = static_cast<int32_t>(PlacesParJour);
    // The members Texte and Refus hide the helpers of the same name only inside the struct; the
    // initialisers stand outside it and still call the Texte function.
    struct Cas {
        const char* Texte;
        std::string Refus; // empty: accepted
        int32_t Places;
    } cas[] = {
        {"1:15", Texte("SupSvcWMatieresMHNonCompatiblepasHoraire"), 0},
        {"99", Texte("SupSvcWMatieresSeuilJourDepasse"), 0},
        {"1:2:3", Texte("SupSvcWMatieresMHChampMalForme"), 0},
        {" 2", Texte("SupSvcWMatieresMHAvecEspaces"), 0},
        {"1,5", "", 3},
        {"2h30", "", 5},
        {"-1", "", 0},
        {"", "", 0},
    };
    for (const Cas& c : cas) {
        MatiereCourant().MHJ = 0;
        XiAllerA(TableMatiere().Handle(), cles[0]);
        // Starts from 7, a value no accepted row expects, so a refusal that changed the field or
        // an acceptance that did not would both show.
        static_cast<void>(ModifierMHJMatiere(7));
        const std::string r = Refus("ModifierMHJMatiere", {cles[0], std::string(c.Texte)});
        EXPECT_EQ(r, c.Refus.empty() ? "(accepte)" : c.Refus) << c.Texte;
        // MatiereCourant() reads the current record, so the table is positioned again in case the
        // call moved it.
        XiAllerA(TableMatiere().Handle(), cles[0]);
        EXPECT_EQ(MatiereCourant().MHJ, c.Refus.empty() ? c.Places : 7) << c.Texte;
    }
    // The largest accepted value, 5 places, has to fit in a day.
    ASSERT_GT(jour, 5);
    Appeler("ModifierMHHMatiere", {cles[1], std::string("3h30")});
    EXPECT_EQ(Chaine(Appeler("MHHMatiere", {cles[1], std::string(":")})), "3:30");
    // With std::string() as separator the translated hour sign is used. Anglais gives back its 3
    // hours 30, and Chimie, never set, reads as zero hours with two-digit minutes.
    EXPECT_EQ(std::get<Textes>(Appeler("MHHTableauDeMatieres", {V{cles[1], cles[2]}, std::string()})),
              (Textes{"3" + TraduireCleTexte("SupConstH") + "30", "0" + TraduireCleTexte("SupConstH") + "00"}));
}

TEST_F(SvcWMatieres, InClientModeAnUnchangedValueSendsNothing)
{
    DonnerIdentifiantsLocaux();
    // Switched only now, so the subjects of SetUp were created in exclusive mode.
    services.Exclusif = false;
    struct Cas {
        const char* Operation;
        std::string Valeur;
    } cas[] = {
        {"ModifierLibelleMatiere", "Maths"}, {"ModifierCodeMatiere", "MAT"},   {"ModifierLibelleLongMatiere", ""},
        {"ModifierIdentifiantMatiere", ""},  {"ModifierMHJMatiere", "0"},      {"ModifierMHHMatiere", ""},
        {"ModifierCoefficientMatiere", "0"}, {"ModifierProprietaireMatiere", "Superviseur"},
    };
    // The owner is written straight into the record, in the order position, change, store. It
    // holds the supervisor's code, so giving the name "Superviseur" below resolves to the value
    // already there.
    XiAllerA(TableMatiere().Handle(), cles[0]);
    MatiereCourant().Proprietaire.Affecter(CODE_SUPERVISEUR);
    XiModifier(TableMatiere().Handle());
    for (const Cas& c : cas) {
        Appeler(c.Operation, {cles[0], c.Valeur});
        // Checked after each operation, so a failure names the one that sent a request.
        EXPECT_TRUE(services.Requetes.empty()) << c.Operation;
    }
    Appeler("ModifierLibelleMatiere", {cles[0], std::string("Mathematiques")});
    Appeler("ModifierMHJMatiere", {cles[0], std::string("2")});
    // One request for each of the two real changes.
    EXPECT_EQ(services.Requetes.size(), 2u);
}

TEST_F(SvcWMatieres, CoefficientIsADecimalFromZeroToAHundred)
{
    // Just above the upper bound, written with a decimal comma.
    EXPECT_EQ(Refus("ModifierCoefficientMatiere", {cles[0], std::string("100,5")}),
              Texte("EcrMatiereCoeffCompris0Et100"));
    EXPECT_EQ(Refus("ModifierCoefficientMatiere", {cles[0], std::string("abc")}),
              TraduireCleTexte("SupImportErreurChampMalForme") + " : XX,XX");
    EXPECT_EQ(Refus("ModifierCoefficientMatiere", {cles[0], std::string("2 ")}),
              Texte("SupSvcWMatieresCoefficientAvecEspaces"));
    Appeler("ModifierCoefficientMatiere", {cles[0], std::string("1,5")});
    Appeler("ModifierCoefficientMatiere", {cles[1], std::string("")});
    EXPECT_EQ(std::get<Textes>(Appeler("CoefficientsTableauDeMatieres", {V{cles[0], cles[1]}})),
              (Textes{"1,5", "0"}));
}

TEST_F(SvcWMatieres, OwnerIsGivenByUserNameAndStoredAsTheUsersCode)
{
    // The name is looked up in the user base, and reading the owner returns the code, "DUP", not
    // the name.
    Appeler("ModifierProprietaireMatiere", {cles[0], std::string("Dupont")});
    EXPECT_EQ(Chaine(Appeler("ProprietaireMatiere", {cles[0]})), "DUP");
    EXPECT_EQ(Refus("ModifierProprietaireMatiere", {cles[0], std::string("Durand")}),
              Texte("SupSvcWMatieresProprietaireNonTrouve_S", {"Durand"}));
    // The supervisor's name exists, so the refusal that follows comes from the connected user's
    // rights and not from a failed search. The owner stays "DUP".
    BaseUtilisateurs().CodeUtilisateurConnecte = "DUP";
    EXPECT_EQ(Refus("ModifierProprietaireMatiere", {cles[0], std::string("Superviseur")}),
              Texte("SupSvcWMatieresEchecModificationProprietaireNonAdmin") + Serveur());
    EXPECT_EQ(Chaine(Appeler("ProprietaireMatiere", {cles[0]})), "DUP");
}

TEST_F(SvcWMatieres, IncompatibilitiesAreBothDirectionsOfARelation)
{
    const auto a = cles[0], b = cles[1];
    // A subject appears in its own list even without any relation.
    EXPECT_EQ(std::get<V>(Appeler("IncompatibiliteMatiere", {a})), (V{a}));
    Appeler("AjouterIncompatibiliteMatiere", {a, b});
    EXPECT_EQ(std::get<V>(Appeler("IncompatibiliteMatiere", {a})), (V{a, b}));
    EXPECT_EQ(std::get<V>(Appeler("IncompatibiliteMatiere", {b})), (V{a, b}));
    // The relation was added as (a, b) and is removed as (b, a): the order of the pair does not
    // matter.
    Appeler("EnleverIncompatibiliteMatiere", {b, a});
    EXPECT_EQ(std::get<V>(Appeler("IncompatibiliteMatiere", {a})), (V{a}));
    // No relation links these two subjects, so the removal is refused and the list stays as it
    // was.
    EXPECT_EQ(Refus("EnleverIncompatibiliteMatiere", {a, cles[2]}),
              Texte("SupSvcWMatieresEchecSuppressionImcompatibilite_DD", {a, cles[2]}) + Serveur());
    EXPECT_EQ(std::get<V>(Appeler("IncompatibiliteMatiere", {a})), (V{a}));
}

TEST_F(SvcWMatieres, ExtractionIsALocalMarkAndDeletionReportsWhatStays)
{
    // All marks are cleared first so that only Anglais is marked when the list is filtered.
    Appeler("ExtraireTableauDeMatieres", {V{cles[0], cles[1], cles[2]}, false});
    Appeler("ExtraireMatiere", {cles[1], true});
    EXPECT_EQ(std::get<V>(Appeler("RestreindreTableauDeMatieresAuxMatieresExtraites", {cles})), (V{cles[1]}));
    EXPECT_FALSE(std::get<bool>(Appeler("MatiereEstExtraite", {cles[0]})));

    // The deletion is partial: Chimie goes although the empty subject is refused, and the message
    // names only the key that stays.
    EXPECT_EQ(Refus("SupprimerTableauDeMatieres", {V{cles[2], vide}}), Composite("NonSupprimable", {IntToStr(vide)}));
    EXPECT_EQ(std::get<V>(Appeler("ToutesLesMatieres", {})), (V{cles[0], cles[1]}));
}

TEST_F(SvcWMatieres, CreationWithATakenIdentifierKeepsTheSubject)
{
    const uint32_t cle = std::get<uint32_t>(
        Appeler("CreerMatiereAvecIdentifiant", {std::string("Physique"), std::string("PHY"), std::string("ID-1")}));
    EXPECT_EQ(std::get<uint32_t>(Appeler("AccederMatiereParIdentifiant", {std::string("ID-1")})), cle);
    // A refusal here does not mean nothing was created: Bio is added without the taken identifier,
    // so the three initial subjects, Physique and Bio make five.
    EXPECT_EQ(Refus("CreerMatiereAvecIdentifiant", {std::string("Bio"), std::string("BIO"), std::string("ID-1")}),
              Texte("SupSvcWMatieresCreationIdentifiantImpossible_SS", {"ID-1", "Bio", "BIO"}) + Serveur());
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreMatieres", {})), 5u);
}

} // namespace
