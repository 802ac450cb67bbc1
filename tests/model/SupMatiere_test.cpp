/*
 * Checks subjects, the relations between them and the headings that group them, in client and
 * exclusive mode. Creating a subject locally gives it the next number and, for an ordinary
 * subject, a relation with itself; deleting it first removes its relations. Creations, changes and
 * deletions depend on the rights of the connected user, so the fixture connects a supervisor. The
 * tables, the counter of last numbers, the user base and the translator are shared state, which
 * the fixture resets around each test. The last test covers the hooks by which a family relation
 * reaches the courses of its subject.
 */
#include "model/tables/SupMatiere.h"

#include "model/tables/SupCours.h"
#include "model/tables/SupFamille.h"
#include "model/placement/SupMAJRessource.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRessource.h"

#include "HarnaisTable.h"
#include "tests/support/InterfaceEssai.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/SupNetBase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One of the labels that creation treats as special: a subject carrying exactly this text gets no
// relation with itself.
const std::string Reservation = "R\xE9servation de salles";

class MatiereTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setting a translator returns the former one, which TearDown puts back.
        traducteur_ = DefinirTraducteurCle(nullptr);
        BaseUtilisateurs().Vider();
        TypeUtilisateur u;
        u.Numero = 1;
        u.Code = CODE_SUPERVISEUR;
        u.Nom = "Superviseur";
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(BaseUtilisateurs().InsererUtilisateur(u));
        // Creation, change and deletion check the connected user's right, so without this line the
        // unforced calls below would return false.
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR; // every right
        // Local creation takes its number from this counter, so a value left by another test would
        // shift the numbers expected here.
        DerniersIdentifiants.fill(0);
        TableMatiere().Declarer(Version(6, 0, 7), SlotMatiere);
        TableRelationMatieres().Declarer(Version(6, 0, 7), SlotRelationMatieres);
        // Relations name subjects by record number in memory and by identifier in recent images,
        // so the subjects must be reachable at their slot.
        DefinirTableDuSlot(SlotMatiere, &TableMatiere());
        CreerTableMatiere();
        CreerTableRelationMatieres();
        CreerTableFamille();
        CreerTableSousFamille();
        CreerTableRelationFamille();
    }
    void TearDown() override
    {
        DefinirTableDuSlot(SlotMatiere, nullptr);
        // Released in the reverse order of creation, so that relations go before the tables they
        // refer to.
        LibererTableRelationFamille();
        LibererTableSousFamille();
        LibererTableFamille();
        LibererTableRelationMatieres();
        LibererTableMatiere();
        DerniersIdentifiants.fill(0);
        BaseUtilisateurs().Vider();
        DefinirTraducteurCle(traducteur_);
    }
    // A subject as the server sends it: identifier k x 228, number k.
    static uint32_t Recue(int32_t id, const char* code, const std::string& libelle)
    {
        TypeMatiere& m = MatiereCourant();
        m = TypeMatiere{};
        m.Identifiant = id;
        m.Code.Affecter(code);
        m.Libelle.Affecter(libelle);
        // Identifiers are multiples of the 228-byte record size, so 456 gives number 2.
        m.Numero = static_cast<uint32_t>(id / TailleReseauMatiere);
        // The counter can rise but not fall here, so a subject created locally afterwards gets a
        // number above those received.
        DerniersIdentifiants[SlotMatiere] = std::max(DerniersIdentifiants[SlotMatiere], m.Numero);
        EXPECT_TRUE(XiInserer(TableMatiere().Handle()));
        return TableMatiere().NumeroCourant();
    }
    // Inserts exactly the pair given. Unlike CreerRelationMatieres, it does not add the opposite
    // direction.
    static void RelationRecue(int32_t id, uint32_t a, uint32_t b)
    {
        TypeRelationMatieres& r = RelationMatieresCourant();
        r = {id, a, b};
        EXPECT_TRUE(XiInserer(TableRelationMatieres().Handle()));
    }
    static const TypeMatiere& M(const void* p) { return *static_cast<const TypeMatiere*>(p); }
    static const TypeRelationMatieres& R(const void* p) { return *static_cast<const TypeRelationMatieres*>(p); }

    TypeTraducteurCle traducteur_{};
};

// A subject's network record, field by field in the subjects' network layout.
std::vector<uint8_t> ReseauMatiere(const std::string& code, const std::string& identifiant,
                                   const std::string& libelle, const std::string& nomComplet, int32_t couleur,
                                   int32_t coefficient, int32_t mhj, int32_t mhh, uint8_t a, uint8_t b,
                                   const std::string& proprietaire, int32_t numero)
{
    // The strings take 17, 81, 31 and 66 bytes with their length bytes, and one filler byte brings
    // the colour to offset 196. Five integers, two flags, the 4-byte owner and two filler bytes
    // lead to the number at offset 224, for a total of 228.
    return ChaineCourte(code, 16) + ChaineCourte(identifiant, 80) + ChaineCourte(libelle, 30) +
           ChaineCourte(nomComplet, 65) + Octets({0}) + Entier32(couleur) + Entier32(coefficient) + Entier32(mhj) +
           Entier32(mhh) + Entier32(0) + Octets({a, b}) + ChaineCourte(proprietaire, 3) + Octets({0, 0}) +
           Entier32(numero);
}

} // namespace

TEST_F(MatiereTest, NetworkLayouts)
{
    // Starts below the number 7 in the record, so the final check can tell that reading raised the
    // counter.
    DerniersIdentifiants[SlotMatiere] = 3;
    VerifierDispositions(TableMatiere(),
                         {
                             {Version(6, 0, 7), 228,
                              ReseauMatiere("SVT", "EXT-0042", "Sciences de la vie",
                                            "Sciences de la vie et de la Terre", 0x00336699, 250, 4, 12, 0, 1, "ABC",
                                            7),
                              [](const void* p) {
                                  EXPECT_EQ(M(p).Code.Texte(), "SVT");
                                  EXPECT_EQ(M(p).IdentifiantExterne.Texte(), "EXT-0042");
                                  EXPECT_EQ(M(p).Libelle.Texte(), "Sciences de la vie");
                                  EXPECT_EQ(M(p).NomComplet.Texte(), "Sciences de la vie et de la Terre");
                                  EXPECT_EQ(M(p).Couleur, 0x00336699);
                                  EXPECT_EQ(M(p).Coefficient, 250);
                                  EXPECT_EQ(M(p).MHJ, 4);
                                  EXPECT_EQ(M(p).MHH, 12);
                                  EXPECT_EQ(M(p).DrapeauA, 0);
                                  EXPECT_EQ(M(p).DrapeauB, 1);
                                  EXPECT_EQ(M(p).Proprietaire.Texte(), "ABC");
                                  EXPECT_EQ(M(p).Numero, 7u);
                                  EXPECT_EQ(M(p).Extraite, 0) << "read from the server: not extracted";
                                  EXPECT_EQ(M(p).Marque, 1);
                              }},
                         });
    EXPECT_EQ(DerniersIdentifiants[SlotMatiere], 7u) << "the last subject number follows the numbers read";
}

TEST_F(MatiereTest, RelationLayoutsByVersion)
{
    // These become records 1 and 2, the subjects that the relations below refer to.
    Recue(228, "MATHS", "Math\xE9matiques");
    Recue(456, "PC", "Physique-chimie");
    // The 4.0.98 layout carries record numbers, while the 4.0.99 layout carries identifiers: 456
    // and 228 are read as records 2 and 1.
    VerifierDispositions(TableRelationMatieres(),
                         {
                             {Version(4, 0, 98), 8, Entier32(1) + Entier32(2),
                              [](const void* p) {
                                  EXPECT_EQ(R(p).MatiereA, 1u);
                                  EXPECT_EQ(R(p).MatiereB, 2u);
                              }},
                             {Version(4, 0, 98), 8, Entier32(2) + Entier32(9),
                              [](const void* p) {
                                  EXPECT_EQ(R(p).MatiereA, 0u) << "a side that is no subject empties both";
                                  EXPECT_EQ(R(p).MatiereB, 0u);
                              }},
                             {Version(4, 0, 99), 8, Entier32(456) + Entier32(228),
                              [](const void* p) {
                                  EXPECT_EQ(R(p).MatiereA, 2u);
                                  EXPECT_EQ(R(p).MatiereB, 1u);
                              }},
                         });

    // From 4.0.99 a relation naming no subject is refused, on reading and on
    // writing.
    const auto entete = std::vector<uint8_t>(8, 0xFF);
    std::string erreur;
    // 684 would be the identifier of a third subject, which does not exist. Reading fails as a
    // whole and leaves no relation in the table.
    EXPECT_FALSE(TableRelationMatieres().LireImage(entete + Entier32(228) + Entier32(684), erreur));
    EXPECT_EQ(TableRelationMatieres().Nombre(), 0u);
    RelationRecue(0, 1, 2);
    // Record 7 is no subject. The relation can be held in memory, but it is left out when the
    // image is written.
    RelationRecue(0, 2, 7);
    EXPECT_EQ(TableRelationMatieres().EcrireImage(), entete + Entier32(228) + Entier32(456));
}

TEST_F(MatiereTest, CommonUnitChecks)
{
    // The room-booking subject relates to nothing, so its creation is a
    // single insertion; a code beyond its capacity is cut.
    const std::string code = "RESERVATIONS-SALLES", codeCoupe = "RESERVATIONS-SAL";
    const std::string libelle = Reservation;
    TCasUnite c;
    c.Creer = [&] { return CreerMatiere(code, libelle, true); };
    c.CodeCreation = CM_CREER_MATIERE;
    // 17 bytes of code, 31 of label and one byte for the forced flag make 49.
    c.Requete = ChaineCourte(codeCoupe, 16) + ChaineCourte(libelle.substr(0, 30), 30) + Octets({1});
    ASSERT_EQ(c.Requete.size(), 49u);
    // Three times 228, so Recue gives the subject number 3.
    c.Identifiant = 684;
    c.Recevoir = [&](int32_t id) { Recue(id, codeCoupe.c_str(), libelle.substr(0, 30)); };
    c.Defauts = [] { CreerMatieresParDefaut(); };
    c.CodeDefauts = CM_CREER_MATIERES_PAR_DEFAUT;
    VerifierUnite(TableMatiere(), c);
}

TEST_F(MatiereTest, RelationCommonUnitChecks)
{
    // The relation's request carries identifiers, so the subject has to exist first. Relating it
    // to itself needs a single record, where two different subjects would need two.
    const uint32_t s = Recue(228, "MATHS", "Math\xE9matiques");
    TCasUnite c;
    c.Creer = [s] { return CreerRelationMatieres(s, s); };
    c.CodeCreation = CM_CREER_RELATION_MATIERES;
    c.Requete = Entier32(228) + Entier32(228);
    c.Identifiant = 16;
    c.Recevoir = [s](int32_t id) { RelationRecue(id, s, s); };
    c.Defauts = [] { CreerRelationsMatieresParDefaut(); };
    c.CodeDefauts = CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT;
    VerifierUnite(TableRelationMatieres(), c);
}

TEST_F(MatiereTest, LocalCreationNumbersAndRelatesTheSubjectToItselfUnlessSpecial)
{
    TServicesFactices services(true);
    // The first subject created gets 41, and the six cases end at 46.
    DerniersIdentifiants[SlotMatiere] = 40;
    // The last field says whether a relation with itself is expected. The special labels are
    // compared exactly, so a lower-case first letter makes an ordinary subject. An empty code is
    // not enough to make the empty subject: the label has to be empty too.
    struct Cas {
        const char* code;
        std::string libelle;
        bool relation;
    } cas[] = {
        {"MATHS", "Math\xE9matiques", true},
        {"RDS", Reservation, false},
        {"RDS2", "r\xE9servation de salles", true}, // letter case counts
        {"MAP", "Mati\xE8re \xE0 preciser", false},
        {"", "", false},                            // the empty subject
        {"", "Histoire", true},
    };
    uint32_t numero = 40;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.libelle);
        const uint32_t relations = TableRelationMatieres().Nombre();
        // Cleared for each case, so that the codes compared below come from this creation alone.
        services.CodesEmpiles.clear();
        ASSERT_TRUE(CreerMatiere(c.code, c.libelle, false));
        ++numero;
        // The new subject is still current even when the creation went on to insert a relation.
        const uint32_t s = TableMatiere().NumeroCourant();
        EXPECT_EQ(MatiereCourant().Numero, numero);
        EXPECT_EQ(DerniersIdentifiants[SlotMatiere], numero);
        EXPECT_EQ(MatiereCourant().Proprietaire.Texte(), CODE_SUPERVISEUR);
        EXPECT_EQ(MatiereCourant().Extraite, 1);
        EXPECT_EQ(MatiereCourant().Couleur, CouleurMatiereDefaut);
        EXPECT_EQ(TableRelationMatieres().Nombre(), relations + (c.relation ? 1u : 0u));
        EXPECT_EQ(MatieresEnRelation(s, s), c.relation);
        const std::vector<uint32_t> codes = c.relation
                                                ? std::vector<uint32_t>{CM_CREER_MATIERE, CM_CREER_RELATION_MATIERES}
                                                : std::vector<uint32_t>{CM_CREER_MATIERE};
        EXPECT_EQ(services.CodesEmpiles, codes) << "the relation runs inside the creation";
        EXPECT_TRUE(services.Pile.empty());
    }
    // The bytes C9 and E9 in the two labels are one letter in two cases, so the pair counts as
    // taken. The refusal comes without using up a number.
    EXPECT_FALSE(CreerMatiere("maths", "MATH\xC9MATIQUES", false)) << "label and code taken, letter case aside";
    EXPECT_EQ(DerniersIdentifiants[SlotMatiere], numero);
    EXPECT_TRUE(services.Requetes.empty());
}

TEST_F(MatiereTest, ASubjectRelatedToItselfCountsOnlyWithoutMaximumPerDay)
{
    TServicesFactices services(true);
    // Each ordinary creation also stores the subject's relation with itself, which the checks
    // further down rely on.
    ASSERT_TRUE(CreerMatiere("ANG", "Anglais", false));
    const uint32_t anglais = TableMatiere().NumeroCourant();
    ASSERT_TRUE(CreerMatiere("ESP", "Espagnol", false));
    const uint32_t espagnol = TableMatiere().NumeroCourant();
    EXPECT_FALSE(MatieresEnRelation(anglais, espagnol));
    // One call inserts two records, one for each direction, so asking for the reverse pair
    // afterwards is refused.
    ASSERT_TRUE(CreerRelationMatieres(anglais, espagnol));
    EXPECT_TRUE(MatieresEnRelation(anglais, espagnol));
    EXPECT_TRUE(MatieresEnRelation(espagnol, anglais)) << "stored in both directions";
    EXPECT_FALSE(CreerRelationMatieres(espagnol, anglais)) << "the pairs exist";

    // The change of MHJ acts on the current subject, and the last creation left Espagnol current.
    ASSERT_TRUE(TableMatiere().AllerA(anglais));
    EXPECT_TRUE(MatieresEnRelation(anglais, anglais));
    ASSERT_TRUE(ModifierMHJMatiere(4));
    EXPECT_EQ(MatiereCourant().MHJ, 4);
    // The relation record is still stored. It is the query that ignores it while MHJ is not 0,
    // which is why setting 0 brings it back.
    EXPECT_FALSE(MatieresEnRelation(anglais, anglais));
    EXPECT_TRUE(MatieresEnRelation(anglais, espagnol)) << "only the relation with itself depends on MHJ";
    ASSERT_TRUE(ModifierMHJMatiere(0));
    EXPECT_TRUE(MatieresEnRelation(anglais, anglais));

    // The walk over the current subject's relations: by A, then by B.
    std::vector<std::pair<uint32_t, uint32_t>> vues;
    ParcourirRelationsMatieresDeMatiereCourante([&] {
        vues.emplace_back(RelationMatieresCourant().MatiereA, RelationMatieresCourant().MatiereB);
        // Returning false lets the walk continue.
        return false;
    });
    // The first two pairs have the subject on side A, the last two on side B. The relation with
    // itself matches both sides and is therefore visited twice.
    const std::vector<std::pair<uint32_t, uint32_t>> attendues = {
        {anglais, anglais}, {anglais, espagnol}, {anglais, anglais}, {espagnol, anglais}};
    EXPECT_EQ(vues, attendues);
}

TEST_F(MatiereTest, ChangesSendTheirFieldImage)
{
    const uint32_t s = Recue(228, "HG", "Histoire");
    ASSERT_TRUE(TableMatiere().AllerA(s));
    TServicesFactices services;
    const std::string long90(90, 'x');
    // Each case pairs a change with its request code and the exact bytes of the new value. Texts
    // are cut to their field before they are sent: 16 characters for the code, 80 for the
    // identifier, 3 for the owner.
    struct Cas {
        const char* nom;
        std::function<bool()> modifier;
        uint32_t code;
        std::vector<uint8_t> donnees;
    } cas[] = {
        {"code", [] { return ModifierCodeMatiere("HISTOIRE-GEOGRAPHIE"); }, CM_MODIFIER_IDENT_MATIERE,
         ChaineCourte("HISTOIRE-GEOGRAP", 16)},
        {"label", [] { return ModifierLibelleMatiere("Histoire-g\xE9ographie"); }, CM_MODIFIER_LIBELLE_MATIERE,
         ChaineCourte("Histoire-g\xE9ographie", 30)},
        {"long label", [] { return ModifierNomCompletMatiere("Histoire, g\xE9ographie et EMC"); },
         CM_MODIFIER_NOM_COMPLET_MATIERE, ChaineCourte("Histoire, g\xE9ographie et EMC", 65)},
        {"identifier", [&] { return ModifierIdentifiantMatiere(long90); }, CM_MODIFIER_IDENTIFIANT_MATIERE,
         ChaineCourte(std::string(80, 'x'), 80)},
        {"coefficient", [] { return ModifierCoefficientMatiere(300); }, CM_MODIFIER_COEFF_CCCA_MATIERE, Entier32(300)},
        {"MHJ", [] { return ModifierMHJMatiere(4); }, CM_MODIFIER_MAXHEURESJOUR_MATIERE, Entier32(4)},
        {"MHH", [] { return ModifierMHHMatiere(-1); }, CM_MODIFIER_MAXHEURESHEBDO_MATIERE, Entier32(-1)},
        {"owner", [] { return ModifierProprietaireMatiere("abcd"); }, CM_MODIFIER_PROPRIETAIRE_MATIERE,
         ChaineCourte("abc", 3)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        services.Requetes.clear();
        EXPECT_TRUE(c.modifier());
        ASSERT_EQ(services.Requetes.size(), 1u);
        // The current subject's identifier travels beside the data, so the data holds nothing but
        // the new value.
        VerifierRequete(services, c.code, 228, c.donnees);
        // The request expects no data back, yet its outcome still decides the result, as the
        // scripted refusal shows.
        EXPECT_FALSE(services.Requetes.back().AvecReponse);
        services.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(c.modifier()) << "the server's refusal";
    }
    EXPECT_EQ(MatiereCourant().Libelle.Texte(), "Histoire") << "the change comes back as an order";
    EXPECT_TRUE(services.Marques.empty());

    // With no user connected there is no right, and the check comes before a code is pushed or a
    // request is sent.
    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    services.Requetes.clear();
    services.CodesEmpiles.clear();
    for (const auto& c : cas)
        EXPECT_FALSE(c.modifier()) << c.nom << " without the right";
    // The literal is split after the escape because c is a hexadecimal digit and would otherwise
    // be read as part of it.
    EXPECT_FALSE(CreerMatiere("ECO", "\xC9" "conomie", false)) << "creation without the right";
    EXPECT_TRUE(services.Requetes.empty());
    EXPECT_TRUE(services.CodesEmpiles.empty());
    // The action inserts the subject as the server's order would, so that identifier 456 can be
    // selected once the answer is read.
    services.Reponses.push_back({true, Entier32(456), [] { Recue(456, "ECO", "\xC9" "conomie"); }});
    // The third argument skips the check of the right, and it goes out as the final byte 1.
    EXPECT_TRUE(CreerMatiere("ECO", "\xC9" "conomie", true)) << "forced";
    VerifierRequete(services, CM_CREER_MATIERE, 0,
                    ChaineCourte("ECO", 16) + ChaineCourte("\xC9" "conomie", 30) + Octets({1}));
    EXPECT_EQ(TableMatiere().IdentifiantCourant(), 456);
}

TEST_F(MatiereTest, LocalChangesCompareTextsCutTheIdentifierAndRefuseATakenOne)
{
    TServicesFactices services(true);
    ASSERT_TRUE(CreerMatiere("PHILO", "Philosophie", false));
    // Sets up an identifier that is already taken. Lettres, created next, becomes current and
    // receives the changes below.
    ASSERT_TRUE(ModifierIdentifiantMatiere("PHI-1"));
    ASSERT_TRUE(CreerMatiere("LET", "Lettres", false));
    services.Marques.clear();

    EXPECT_TRUE(ModifierLibelleMatiere("Lettres")) << "the same text";
    EXPECT_TRUE(services.Marques.empty()) << "changes nothing";

    // Fifty letters L and forty M, so the cut to 80 keeps all the L and thirty of the M.
    const std::string long90 = std::string(50, 'L') + std::string(40, 'M');
    ASSERT_TRUE(ModifierIdentifiantMatiere(long90));
    EXPECT_EQ(MatiereCourant().IdentifiantExterne.Texte(), long90.substr(0, 80));
    EXPECT_EQ(services.Marques.size(), 1u);

    services.CodesEmpiles.clear();
    // Unlike a repeated label, a repeated identifier is refused even when it is the subject's own.
    // The text is cut before the comparison, as its 90 characters would not equal the 80 stored.
    EXPECT_FALSE(ModifierIdentifiantMatiere(long90)) << "its own identifier";
    EXPECT_FALSE(ModifierIdentifiantMatiere("PHI-1")) << "another subject's";
    // Both refusals pushed their code, so the search for a duplicate runs inside the operation,
    // unlike the check of the right.
    EXPECT_EQ(services.CodesEmpiles,
              (std::vector<uint32_t>{CM_MODIFIER_IDENTIFIANT_MATIERE, CM_MODIFIER_IDENTIFIANT_MATIERE}));
    EXPECT_EQ(MatiereCourant().IdentifiantExterne.Texte(), long90.substr(0, 80));
    // An empty text is left out of the uniqueness rule, so many subjects can do without an
    // identifier.
    EXPECT_TRUE(ModifierIdentifiantMatiere("")) << "an empty identifier is always accepted";
    EXPECT_TRUE(ModifierIdentifiantMatiere(""));
    // A successful search makes the subject found current, so the owner is then changed on PHILO.
    EXPECT_TRUE(ChercherIdentifiantMatiere("PHI-1"));
    EXPECT_EQ(MatiereCourant().Code.Texte(), "PHILO");

    ASSERT_TRUE(ModifierProprietaireMatiere("xyz"));
    // The local change stores the owner in capitals, whereas the request of client mode carries
    // the letters as given.
    EXPECT_EQ(MatiereCourant().Proprietaire.Texte(), "XYZ");
    ASSERT_TRUE(TableMatiere().AllerA(1));
    // Accepted because uniqueness bears on label and code together, and Philosophie with this code
    // is still free. Changing the label as well would collide with Lettres.
    ASSERT_TRUE(ModifierCodeMatiere("let"));
    EXPECT_FALSE(ModifierLibelleMatiere("LETTRES")) << "(Lettres, LET) is taken, letter case aside";
    EXPECT_EQ(MatiereCourant().Libelle.Texte(), "Philosophie");
}

TEST_F(MatiereTest, DeletionsAndTheirResults)
{
    const uint32_t vide = Recue(228, "", "");
    const uint32_t s = Recue(456, "EPS", "\xC9" "ducation physique");
    {
        SCOPED_TRACE("client mode");
        TServicesFactices services;
        ASSERT_TRUE(TableMatiere().AllerA(vide));
        EXPECT_TRUE(EstMatiereVide());
        // The empty subject is protected before the operation starts, so neither a code nor a
        // request appears.
        EXPECT_FALSE(SupprimerMatiere()) << "the empty subject stays";
        EXPECT_TRUE(services.Requetes.empty());
        EXPECT_TRUE(services.CodesEmpiles.empty());

        ASSERT_TRUE(TableMatiere().AllerA(s));
        services.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(SupprimerMatiere()) << "the server's refusal is the result";
        VerifierRequete(services, CM_SUPPRIMER_MATIERE, 456, {});
        // With no scripted refusal the request succeeds. The subject is still in the table, since
        // no order has removed it, and can be selected again further down.
        EXPECT_TRUE(SupprimerMatiere());
        EXPECT_FALSE(SupprimerMatiereNumero(9));

        // Inserted directly with identifier 16, which the deletion request then has to carry.
        RelationRecue(16, s, s);
        ASSERT_TRUE(TableRelationMatieres().AllerA(1));
        services.Reponses.push_back({false, {}, {}});
        EXPECT_FALSE(SupprimerRelationMatieres());
        VerifierRequete(services, CM_SUPPRIMER_RELATION_MATIERES, 16, {});
        EXPECT_TRUE(SupprimerRelationMatieres());
        EXPECT_TRUE(SupprimerRelationsMatieresDeMatiere(s));
        // The request concerns a whole group of relations, so the subject's identifier goes in the
        // data and the identifier beside it is 0.
        VerifierRequete(services, CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, 0, Entier32(456));

        // A set: the server answers with the identifiers it did not delete.
        TypeEnsembleTrie ensemble{};
        EnsembleInitialiser(ensemble);
        EnsembleAjouter(vide, ensemble);
        EnsembleAjouter(s, ensemble);
        // The answer names one subject not deleted, 228. The set is reduced to that subject's
        // record number, the empty subject.
        services.Reponses.push_back({true, Entier32(1) + Entier32(228), {}});
        {
            qztest::InterfaceEssai ui;
            SupprimerMatieres(ensemble);
            EXPECT_TRUE(ui.progression().empty()) << "the server's work, no progress here";
        }
        // In client mode the empty subject goes out with the others, and the refusal is left to
        // the server.
        VerifierRequete(services, CM_SUPPRIMER_TABLEAU_MATIERES, 0, Entier32(2) + Entier32(228) + Entier32(456));
        ASSERT_EQ(ensemble.Nombre, 1);
        EXPECT_EQ(ensemble[1], vide);
        EnsembleVider(ensemble);

        BaseUtilisateurs().CodeUtilisateurConnecte.clear();
        services.Requetes.clear();
        ASSERT_TRUE(TableMatiere().AllerA(s));
        EXPECT_FALSE(SupprimerMatiere()) << "without the right";
        EXPECT_TRUE(services.Requetes.empty());
        // The set deletion refuses every subject of the set the same way.
        EnsembleInitialiser(ensemble);
        EnsembleAjouter(s, ensemble);
        SupprimerMatieres(ensemble);
        EXPECT_TRUE(services.Requetes.empty()) << "a set without the right";
        // The set keeps what was not deleted, so a refusal for lack of right leaves it as it was.
        ASSERT_EQ(ensemble.Nombre, 1);
        EXPECT_EQ(ensemble[1], s);
        EnsembleVider(ensemble);
        BaseUtilisateurs().CodeUtilisateurConnecte = CODE_SUPERVISEUR;
        // The relation of the subject with itself is still stored, because client mode deleted
        // nothing locally. Left there, it would make the same creation below fail as a duplicate.
        CreerTableRelationMatieres();
    }
    SCOPED_TRACE("exclusive mode");
    TServicesFactices services(true);
    ASSERT_TRUE(CreerMatiere("MUS", "Musique", false));
    const uint32_t musique = TableMatiere().NumeroCourant();
    ASSERT_TRUE(CreerRelationMatieres(s, s));
    ASSERT_TRUE(CreerRelationMatieres(s, musique));
    // Musique with itself from its creation, the other subject with itself, and the two directions
    // between them.
    ASSERT_EQ(TableRelationMatieres().Nombre(), 4u);
    // The subject under a heading of a subject family.
    ASSERT_TRUE(CreerFamille(GenreFamilleMatiere, "Options"));
    ASSERT_TRUE(CreerSousFamille("Arts", TableFamille().NumeroCourant()));
    ASSERT_TRUE(CreerRelationFamille(TableSousFamille().NumeroCourant(), s));
    ASSERT_EQ(TableRelationFamille().Nombre(), 1u);

    // Drops the marks of the creations, so that the count of five covers the deletion alone.
    services.Marques.clear();
    ASSERT_TRUE(TableMatiere().AllerA(s));
    EXPECT_TRUE(SupprimerMatiere());
    EXPECT_EQ(TableRelationFamille().Nombre(), 0u) << "and its family relations";
    EXPECT_EQ(TableMatiere().NumeroCourant(), 0u);
    EXPECT_EQ(TableRelationMatieres().Nombre(), 1u) << "its relations went first, both directions";
    EXPECT_TRUE(MatieresEnRelation(musique, musique));
    ASSERT_EQ(services.Marques.size(), 5u) << "three relations, the family relation, the subject";
    // The subject is marked last, after the records that refer to it, so no relation is left
    // naming a deleted record.
    EXPECT_EQ(services.Marques.back(), (std::pair<uint8_t, int32_t>{2, SlotMatiere}));

    // The remaining relation keeps the record number it was given, which the test does not assume.
    // The tries stop at the first live record, and that one becomes current for the deletion.
    ASSERT_TRUE(TableRelationMatieres().AllerA(1) || TableRelationMatieres().AllerA(2) ||
                TableRelationMatieres().AllerA(3) || TableRelationMatieres().AllerA(4));
    EXPECT_TRUE(SupprimerRelationMatieres()) << "the deletion's real outcome";
    EXPECT_EQ(TableRelationMatieres().Nombre(), 0u);

    // A set: the empty subject is refused and 999 is no subject; both come back.
    TypeEnsembleTrie ensemble{};
    EnsembleInitialiser(ensemble);
    // One subject refused, one deletable and one number without a record, to tell the three
    // outcomes apart.
    for (uint32_t n : {vide, musique, 999u})
        EnsembleAjouter(n, ensemble);
    {
        qztest::InterfaceEssai ui;
        SupprimerMatieres(ensemble);
        // The display moves one step for each of the three numbers, including the refused one and
        // the missing one.
        EXPECT_EQ(ui.progression(), (std::vector<std::string>{"debut " + TexteCle(CleTraitementEnCours), "0/3",
                                                               "1/3", "2/3", "3/3", "fin"}));
    }
    ASSERT_EQ(ensemble.Nombre, 2);
    EXPECT_EQ(ensemble[1], vide);
    EXPECT_EQ(ensemble[2], 999u);
    // The empty subject is what remains, and MatiereVide returns its record number.
    EXPECT_EQ(TableMatiere().Nombre(), 1u);
    EXPECT_EQ(MatiereVide(), vide);
    EnsembleVider(ensemble);
}

// The course update of subject family relations: the three hooks of the
// relation table run the step on each course of the relation's own subject
// (not of whatever subject is current), only for a subject family, and keep
// the subject and course positions.
TEST_F(MatiereTest, FamilyRelationChangesUpdateTheCoursesOfTheirSubject)
{
    TServicesFactices services(true);
    const uint32_t s1 = Recue(228, "MAT", "Maths");
    const uint32_t s2 = Recue(456, "FR", "Fran\xE7" "ais");
    CreerTableCours();
    // Courses 1 and 3 belong to the first subject and course 2 to the second, hence the expected
    // lists of 1 and 3.
    for (uint32_t m : {s1, s2, s1}) {
        TypeCours& c = CoursCourant();
        c = TypeCours{};
        c.Matiere = m;
        ASSERT_TRUE(XiInserer(TableCours().Handle()));
    }
    ASSERT_TRUE(CreerFamille(GenreFamilleMatiere, "Options"));
    ASSERT_TRUE(CreerSousFamille("Arts", TableFamille().NumeroCourant()));
    const uint32_t arts = TableSousFamille().NumeroCourant();
    ASSERT_TRUE(CreerFamille(GenreFamilleProfesseur, "Equipes"));
    ASSERT_TRUE(CreerSousFamille("Sciences", TableFamille().NumeroCourant()));
    const uint32_t sciences = TableSousFamille().NumeroCourant();
    ASSERT_TRUE(CreerRelationFamille(arts, s1));
    const uint32_t relationMatiere = TableRelationFamille().NumeroCourant();
    // Uses the same number s1 under a teachers' heading. The family's kind is then what tells the
    // hooks that it names no subject, and they must leave the courses alone.
    ASSERT_TRUE(CreerRelationFamille(sciences, s1));
    const uint32_t relationProfesseur = TableRelationFamille().NumeroCourant();

    // The program's own step marks the resources of the courses: the
    // teacher of course 3 is marked when the subject's relation changes.
    CreerTableRelationCours();
    // The waiting set is shared with other tests, so it is emptied before looking for the teacher
    // in it.
    ViderMiseAJour();
    ReinitialiserMiseAJour();
    TTableModele& ressources = TableRessource();
    ressources.CreerTable();
    ressources.Initialiser();
    RessourceCourant().Genre = GenreProfesseur;
    RessourceCourant().Nom.Affecter("DURAND");
    ASSERT_TRUE(XiInserer(ressources.Handle()));
    const uint32_t professeur = ressources.NumeroCourant();
    TableRelationCours().Initialiser();
    RelationCoursCourant().RessourceRelation = professeur;
    // Ties the teacher to course 3, one of the courses of the relation's subject, so the hook has
    // to go from relation to subject, to course, to resource.
    RelationCoursCourant().CoursRelation = 3;
    RelationCoursCourant().GenreRessourceRelation = GenreProfesseur;
    RelationCoursCourant().SemainesRelation = TypeDomaineHebdomadaire::Tout();
    ASSERT_TRUE(XiInserer(TableRelationCours().Handle()));
    ASSERT_TRUE(TableRelationFamille().AllerA(relationMatiere));
    {
        TypeRelationFamille r = RelationFamilleCourant();
        // The hook is called directly with a copy of the relation, so the table itself is not
        // modified.
        TableRelationFamille().Definition().ApresModification(nullptr, &r, 1);
    }
    EXPECT_TRUE(EnsembleContient(MiseAJourRessource().Ensemble, professeur));
    // Clears the mark and releases the two tables used by this part, as the rest of the test
    // replaces the step with one that needs neither.
    ViderMiseAJour();
    LibererTableRelationCours();
    ressources.LibererTable();

    // The step is a replaceable global function. The program's own is kept so that it can be put
    // back at the end.
    const std::function<void()> etapeDuProgramme = MiseAJourRessourcesDuCours;
    std::vector<uint32_t> vus;
    // The replacement notes which course is current at each call, so the order of the visits is
    // checked too.
    MiseAJourRessourcesDuCours = [&] { vus.push_back(TableCours().NumeroCourant()); };
    const TDefinitionTable& d = TableRelationFamille().Definition();
    // Names the hook to call: before a change, after it, or when a change is signalled.
    enum Crochet { Avant, Apres, Signale };
    // The kind is 0 for an insertion and 2 for a deletion, as in the marks. The step runs before a
    // deletion but after the other changes, while a signalled deletion also runs it. The two
    // teacher cases expect no course.
    struct Cas {
        Crochet crochet;
        uint8_t genre;
        uint32_t relation;
        std::vector<uint32_t> cours;
    } cas[] = {
        {Avant, 2, relationMatiere, {1, 3}},
        {Avant, 1, relationMatiere, {}},
        {Apres, 0, relationMatiere, {1, 3}},
        {Apres, 1, relationMatiere, {1, 3}},
        {Apres, 2, relationMatiere, {}},
        {Signale, 0, relationMatiere, {1, 3}},
        {Signale, 2, relationMatiere, {1, 3}},
        {Signale, 0, relationProfesseur, {}},
        {Apres, 0, relationProfesseur, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::Message() << c.crochet << " " << int(c.genre) << " " << c.relation);
        vus.clear();
        // The current subject and course are set on purpose to ones that do not belong to the
        // relation. A hook working from the current subject would visit course 2, and one that
        // lost its place would fail the position checks below.
        ASSERT_TRUE(TableMatiere().AllerA(s2));
        ASSERT_TRUE(TableCours().AllerA(2));
        ASSERT_TRUE(TableRelationFamille().AllerA(c.relation));
        TypeRelationFamille r = RelationFamilleCourant();
        if (c.crochet == Avant)
            d.AvantModification(nullptr, &r, c.genre);
        else if (c.crochet == Apres)
            d.ApresModification(nullptr, &r, c.genre);
        else
            d.ModificationSignalee(c.genre, SlotRelationFamille);
        EXPECT_EQ(vus, c.cours);
        EXPECT_EQ(TableMatiere().NumeroCourant(), s2);
        EXPECT_EQ(TableCours().NumeroCourant(), 2u);
    }
    // The replacement refers to a local list, so it must not outlive this test.
    MiseAJourRessourcesDuCours = etapeDuProgramme;
    LibererTableCours();
}
