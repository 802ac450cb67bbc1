// Network Xi tables: reading a table image, pushed modifications, writing
// with renumbering, local creation, and the read-error question.
#include "Support.h"
#include "TableEssai.h"

#include "localisation/Traduction.h"
#include "runtime/Serialisation.h"
#include "runtime/SysUtils.h"
#include "tests/support/InterfaceEssai.h"

namespace {

using nbtest::Article;
using nbtest::Image;
using nbtest::Reseau;
using nbtest::Vide;

// Each test gets its own base holding one table. Tests load it through lire, as a whole image, or
// change it through pousser, as one modification at a time.
struct TablesReseau : nbtest::Environnement {
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        base = std::make_unique<nbtest::BaseEssai>();
        // The version change is what leads the base to run DeclarerTables; before it, the table
        // pointer is still null.
        base->ChangerVersion(nbtest::Version(6, 0, 7, 0));
        ASSERT_NE(nullptr, base->table);
    }
    void TearDown() override
    {
        // The base goes while the modules it relies on are still running.
        base.reset();
        nbtest::Environnement::TearDown();
    }
    void lire(const std::vector<uint8_t>& image)
    {
        MemoryStream m;
        m.Write(image.data(), static_cast<int64_t>(image.size()));
        TBinaryFormatter f(&m);
        // Writing leaves the stream at its end, so it is rewound before the table reads it.
        f.SetPosition(0);
        base->table->Lire(f);
    }
    // The error is released from its owner before it is returned: the caller must free a non-null
    // result with nbtest::Liberer. The data must fit in Donnees; a deletion passes none.
    TErreur* pousser(uint8_t genre, int32_t id, const std::vector<uint8_t>& donnees)
    {
        TypeEnregistrementModif m;
        m.Genre = genre;
        m.Identifiant = id;
        std::copy(donnees.begin(), donnees.end(), m.Donnees);
        return base->table->TraiterModification(m).Liberer();
    }
    std::unique_ptr<nbtest::BaseEssai> base;
};

TEST_F(TablesReseau, HeaderAndEmptyRecordsLoadNothingAndFillTheFreeList)
{
    // The header takes offsets 0 to 35, so the three empty records stand at 36, 72 and 108, and
    // those offsets become the free identifiers.
    lire(Image({Vide(), Vide(), Vide()}));
    EXPECT_EQ(0, base->table->NombreArticles());
    EXPECT_EQ((std::vector<uint32_t>{36, 72, 108}), base->table->IdentifiantsLibres().Valeurs());
}

TEST_F(TablesReseau, RecordsTakeTheirOffsetAsIdentifier)
{
    // The first record stands at offset 36, the empty one at 72 and the last at 108. NumeroMax
    // follows the number stored in the records (41), not their count or their offset.
    lire(Image({Reseau(5, 50, "A"), Vide(), Reseau(41, 410, "C")}));
    auto a = base->articles();
    ASSERT_EQ(2u, a.size());
    EXPECT_EQ(36, a[0].Id);
    EXPECT_EQ("A", a[0].Nom.Texte());
    EXPECT_EQ(108, a[1].Id);
    EXPECT_EQ(410, a[1].Valeur);
    EXPECT_EQ(41u, base->table->NumeroMax());
    EXPECT_EQ((std::vector<uint32_t>{72}), base->table->IdentifiantsLibres().Valeurs());
}

TEST_F(TablesReseau, PushedCreationModificationDeletionMoveIdentifiers)
{
    // The empty second record leaves 72 free, and the creation pushed under 72 takes it off the
    // free list.
    lire(Image({Reseau(1, 10, "A"), Vide()}));
    EXPECT_EQ(nullptr, pousser(GM_Creation, 72, Reseau(2, 20, "B")));
    EXPECT_TRUE(base->table->IdentifiantsLibres().Valeurs().empty());
    ASSERT_EQ(2u, base->articles().size());
    EXPECT_EQ(72, base->articles()[1].Id);

    EXPECT_EQ(nullptr, pousser(GM_Modification, 72, Reseau(2, 99, "B2")));
    EXPECT_EQ(99, base->articles()[1].Valeur);
    EXPECT_EQ("B2", base->articles()[1].Nom.Texte());

    // The deleted record gives 36 back to the free list; the other keeps 72, since a deletion
    // shifts nothing.
    EXPECT_EQ(nullptr, pousser(GM_Suppression, 36, {}));
    EXPECT_EQ((std::vector<uint32_t>{36}), base->table->IdentifiantsLibres().Valeurs());
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(72, base->articles()[0].Id);
}

TEST_F(TablesReseau, TheConversionIsGivenTheRecordsOwnIdentifier)
{
    lire(Image({Reseau(5, 50, "A"), Vide(), Reseau(41, 410, "C")}));
    EXPECT_EQ(nullptr, pousser(GM_Creation, 72, Reseau(2, 20, "B")));
    EXPECT_EQ(nullptr, pousser(GM_Modification, 108, Reseau(41, 99, "C2")));
    // Loading converts 36 and 108 and skips the empty 72; the two pushes then add 72 and 108.
    // Empty records never reach the conversion.
    EXPECT_EQ((std::vector<int32_t>{36, 108, 72, 108}), base->convertis);
}

// A change of a record this copy does not hold is refused (the copy is out
// of step with the server); its deletion changes nothing and is accepted.
TEST_F(TablesReseau, UnknownIdentifierChangeRefusedDeletionIgnored)
{
    lire(Image({Reseau(1, 10, "A")}));
    // Identifier 252 would be the seventh record (7 x 36), while the image holds one, at 36.
    TErreur* e = pousser(GM_Modification, 252, Reseau(9, 9, "X"));
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(".TST : modification d'un identifiant absent (252)", e->GetTexte());
    nbtest::Liberer(e);
    EXPECT_EQ(nullptr, pousser(GM_Suppression, 252, {}));
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(10, base->articles()[0].Valeur);
    EXPECT_TRUE(base->table->IdentifiantsLibres().Valeurs().empty());
}

TEST_F(TablesReseau, UnknownKindIsRefusedAndChangesNothing)
{
    lire(Image({Reseau(1, 10, "A")}));
    // Record 36 exists and the data is well formed, so the refusal can come from nothing but kind
    // 7.
    TErreur* e = pousser(7, 36, Reseau(9, 9, "X"));
    ASSERT_NE(nullptr, e);
    nbtest::Liberer(e);
    EXPECT_EQ(10, base->articles()[0].Valeur);
}

TEST_F(TablesReseau, WritingRenumbersByRecordSize)
{
    // The record "A" is third, at 3 x 36 = 108, and "B" is seventh, at 7 x 36 = 252. Writing
    // leaves the empty records out, which brings them to 36 and 72.
    lire(Image({Vide(), Vide(), Reseau(1, 10, "A"), Vide(), Vide(), Vide(), Reseau(2, 20, "B")}));
    ASSERT_EQ(108, base->articles()[0].Id);
    ASSERT_EQ(252, base->articles()[1].Id);
    MemoryStream m;
    TBinaryFormatter f(&m);
    base->table->Ecrire(f);
    const auto attendu = Image({Reseau(1, 10, "A"), Reseau(2, 20, "B")});
    EXPECT_EQ(attendu, m.Bytes());
    // Writing also changes the records in memory, so that their identifiers agree with the offsets
    // of the image just written.
    EXPECT_EQ(36, base->articles()[0].Id);
    EXPECT_EQ(72, base->articles()[1].Id);
}

TEST_F(TablesReseau, LocalCreationNumbersAfterTheHighest)
{
    lire(Image({Reseau(41, 1, "A")}));
    // The reference points at the work buffer of the handle: whatever is assigned to it is what
    // Creer inserts.
    auto& t = *static_cast<Article*>(XiTravail(base->handle));
    t = Article{};
    t.Id = 1000;
    t.Nom.Affecter("N");
    EXPECT_EQ(nullptr, base->table->Creer().Erreur());
    // The highest number read was 41, so the new record is given 42, which is stored in its Numero
    // as well. The identifier 1000 set by the caller plays no part in this.
    EXPECT_EQ(42u, base->table->NumeroMax());
    EXPECT_EQ(42, base->articles().back().Numero);
    EXPECT_EQ((std::vector<uint8_t>{GM_Creation}), base->signales);

    // A refused insertion (duplicate identifier) reports and numbers nothing.
    t.Id = 1000;
    auto e = base->table->Creer();
    ASSERT_NE(nullptr, e.Erreur());
    EXPECT_EQ("TNetXi.Creer impossible", e.Erreur()->GetTexte());
    EXPECT_EQ(42u, base->table->NumeroMax());
}

TEST_F(TablesReseau, NumberingMaskedByTheBaseOptions)
{
    // The third constructor argument, 0, clears the base options. Both bases declare their table
    // with the same arguments, so the options alone make the difference.
    nbtest::BaseEssai sansOption({}, {}, 0);
    sansOption.ChangerVersion(nbtest::Version(6, 0, 7, 0));
    EXPECT_FALSE(sansOption.table->NumerotationAuto());
    EXPECT_TRUE(base->table->NumerotationAuto());
}

TEST_F(TablesReseau, ReadErrorAbandonsUnlessTheUserGoesOn)
{
    // Makes the conversion return false for a negative value; the first record of the image has
    // -1, the second is acceptable.
    base->refuserNegatifs = true;
    const auto image = Image({Reseau(1, -1, "A"), Reseau(2, 20, "B")});
    // Nobody to ask (the headless service): the read is abandoned.
    try {
        lire(image);
        FAIL() << "no exception";
    } catch (const EAbort& e) {
        EXPECT_EQ("Abandon lecture", e.message());
    }

    // The user is asked through the user-interface service, Yes or No, and
    // "No" when nobody can answer; "No" abandons, "Yes" goes on.
    for (const int reponse : {mrNo, mrYes}) {
        // Made anew for each answer, so that appels holds the question of this pass and no other.
        qztest::InterfaceEssai ui;
        ui.reponse = reponse;
        base->LibererDonneesTables();
        // creerXi returns at once when the handle is already open, so this call is right whether
        // or not emptying the tables has recreated it.
        base->creerXi();
        if (reponse == mrNo) {
            EXPECT_THROW(lire(image), EAbort);
        } else {
            lire(image);
        }
        ASSERT_EQ(ui.appels.size(), 1u);
        EXPECT_EQ(ui.appels[0].genre, "question");
        EXPECT_EQ(ui.appels[0].boutons, MDBYes | MDBNo);
        EXPECT_EQ(ui.appels[0].valeur, mrNo);
        // The translated text of the key must open the question; a position of 0 leaves room for
        // details after it.
        EXPECT_EQ(ui.appels[0].texte.find(TexteCle("netxiP")), 0u) << ui.appels[0].texte;
    }
    // After "Yes" the refused record is skipped and reading goes on: the second record keeps the
    // identifier of its own offset, 72.
    ASSERT_EQ(1u, base->articles().size());
    EXPECT_EQ(72, base->articles()[0].Id);
}

TEST_F(TablesReseau, StopFlagStopsReadingAtTheNextArticle)
{
    // This flag is shared by the whole program; the fixture's SetUp and TearDown put it back to
    // false, so it does not leak into other tests.
    ArretLectureReseau() = true;
    lire(Image({Reseau(1, 10, "A")}));
    EXPECT_EQ(0, base->table->NombreArticles());
}

TEST_F(TablesReseau, SaveAndRestoreTheTable)
{
    lire(Image({Reseau(1, 10, "A"), Vide()}));
    EXPECT_EQ(nullptr, base->table->SauverTable().Erreur());
    // The deletion empties the table and adds 36 to the free list, so the restore has both the
    // record and the list to bring back.
    nbtest::Liberer(pousser(GM_Suppression, 36, {}));
    EXPECT_EQ(0, base->table->NombreArticles());
    EXPECT_EQ(nullptr, base->table->RestaurerTable(false).Erreur());
    EXPECT_EQ(1, base->table->NombreArticles());
    EXPECT_EQ((std::vector<uint32_t>{72}), base->table->IdentifiantsLibres().Valeurs());
    // The restore has used up the saved copy, so asking to release it now is an error.
    const TErreurPossedee e = base->table->LibererTableSauvee();
    ASSERT_NE(nullptr, e.Erreur());
    // The literal is cut after \xE9 because a hexadecimal escape takes every hex digit that
    // follows, and the next letter is an e.
    EXPECT_EQ(".TST.LibererTableSauvee : Impossible de lib\xE9rer une table non sauv\xE9" "e", e.Erreur()->GetTexte());
}

TEST_F(TablesReseau, KeyConversionsSkipMissingKeys)
{
    // Identifier 36 is record 1 with number 5, and 108 is record 2 with number 9. The empty slot
    // at 72 got no record, so record numbers do not follow the offsets.
    lire(Image({Reseau(5, 50, "A"), Vide(), Reseau(9, 90, "C")}));
    int32_t numero = 0;
    uint32_t enreg = 0;
    EXPECT_TRUE(base->table->IdentifiantVersNumero(108, numero));
    EXPECT_EQ(9, numero);
    EXPECT_FALSE(base->table->IdentifiantVersNumero(72, numero));
    EXPECT_TRUE(base->table->IdentifiantVersNumeroEnreg(108, enreg));
    EXPECT_EQ(2u, enreg);
    TypeEnsembleTrie ids{}, sortie{};
    for (uint32_t id : {36u, 72u, 108u})
        EnsembleAjouter(id, ids);
    // Three identifiers go in and two record numbers come out: 72 is left out without an error.
    base->table->IdentifiantsVersNumerosEnreg(ids, sortie);
    ASSERT_EQ(2, sortie.Nombre);
    EXPECT_EQ(1u, sortie[1]);
    EXPECT_EQ(2u, sortie[2]);
    TypeEnsembleTrie numeros{};
    // Second half of the chain: record numbers 1 and 2 become the stored numbers 5 and 9.
    base->table->NumerosEnregVersNumeros(sortie, numeros);
    ASSERT_EQ(2, numeros.Nombre);
    EXPECT_EQ(5u, numeros[1]);
    EXPECT_EQ(9u, numeros[2]);
    EnsembleVider(ids);
    EnsembleVider(sortie);
    EnsembleVider(numeros);
}

// A rule: an article's value may not be negative.
class ValeurPositive : public TVerificationArticle {
public:
    // Keeps the address of the handle variable, not the handle, so the rule follows the table when
    // its handle is created again.
    explicit ValeurPositive(TypeHandleXi* h) : h_(h) {}
    TErreurPossedee VerifierArticle(TOptionsVerificationArticle&) override
    {
        // The record judged is the one in the work buffer, so the table must have made it current
        // before calling the rule.
        const auto* a = static_cast<const Article*>(XiTravail(*h_));
        return a->Valeur < 0 ? TErreurPossedee(new TErreur(Format("Valeur n\xE9gative : %d", {a->Id}))) : nullptr;
    }

private:
    TypeHandleXi* h_;
};

TEST_F(TablesReseau, ArticleRulesOverTheTableAndTheBase)
{
    // Identifiers 36, 72 and 108 carry the values 10, -5 and -7: two records break the rule from
    // the start.
    lire(Image({Reseau(1, 10, "A"), Reseau(2, -5, "B"), Reseau(3, -7, "C")}));
    TOptionsVerification globale(OV_Globale, {OV_AvecTrace}, false);
    TOptionsVerification partielle(OV_Partielle, {OV_AvecTrace}, false);

    // Without rules the walk stops at the first record, without error.
    EXPECT_EQ(nullptr, base->table->Verifier(&partielle).Erreur());
    // The partial pass has created the list of identifiers to check and left it empty; a null list
    // would mean that no partial pass is under way.
    ASSERT_NE(nullptr, base->table->IdentifiantsAVerifier());
    EXPECT_TRUE(base->table->IdentifiantsAVerifier()->empty());

    base->table->AjouterVerificateur(new ValeurPositive(&base->handle));
    // The partial pass found its list empty: a record created since joins it.
    auto& t = *static_cast<Article*>(XiTravail(base->handle));
    t = Article{};
    t.Id = 144;
    t.Valeur = -1;
    static_cast<void>(base->table->Creer());
    auto e = base->table->Verifier(&partielle);
    // Only 144 is reported. The older faulty records 72 and 108 are not on the list, so a partial
    // pass does not see them.
    EXPECT_EQ("Erreur Verification Articles : .TST[TVerificationArticle[Valeur n\xE9gative : 144]]",
              nbtest::Arbre(e.Erreur()));

    // A global pass walks every record and frees its list.
    static_cast<void>(base->table->Verifier(&globale)); // builds nothing: the list was emptied
    e = base->Verifier(&globale);
    // The second global pass finds no list to restrict it and reports 72, 108 and 144; record 36,
    // with value 10, passes.
    EXPECT_EQ("TNetBase.Verifier : Erreur de v\xE9rification[Erreur Verification Articles : .TST"
              "[TVerificationArticle[Valeur n\xE9gative : 72]|TVerificationArticle[Valeur n\xE9gative : 108]|"
              "TVerificationArticle[Valeur n\xE9gative : 144]]]",
              nbtest::Arbre(e.Erreur()));
    EXPECT_EQ(nullptr, base->table->IdentifiantsAVerifier());

    // The faulty records are still there: with its checking off, the table adds nothing to the
    // result of the base.
    base->table->DesactiverVerification();
    EXPECT_EQ(nullptr, base->Verifier(&globale).Erreur());
}

// A target table that merges by counting the records handed to it and
// refuses the second one.
class CibleFusion : public TNetXi {
public:
    using TNetXi::TNetXi;
    TErreurPossedee FusionnerArticle(TCustomNetTable&, TypeDemandeFusion&) override
    {
        // The refusal comes at the second record and not the last, so that a third call proves the
        // merge goes on after an error.
        return TErreurPossedee(++recus == 2 ? new TErreur("doublon") : nullptr);
    }
    int recus = 0;
};

TEST_F(TablesReseau, MergeRequestsByKind)
{
    lire(Image({Reseau(1, 10, "A"), Reseau(2, 20, "B"), Reseau(3, 30, "C")}));
    TypeHandleXi autre = nullptr;
    auto* cible = new CibleFusion(base.get(), &autre, 36, ".CIB", ".CIB", false);
    // These kinds hand no record to the target and are not treated as errors.
    for (uint8_t genre : {0, 2, 4, 7}) {
        TypeDemandeFusion d{genre, base->table, cible, nullptr};
        EXPECT_EQ(nullptr, base->table->TraiterFusion(0, d).Erreur()) << int(genre);
        EXPECT_EQ(0, cible->recus) << int(genre);
    }
    for (uint8_t genre : {1, 3}) {
        // The counter starts again for each kind, otherwise the second record of the next merge
        // would not be the one refused.
        cible->recus = 0;
        TypeDemandeFusion d{genre, base->table, cible, nullptr};
        const TErreurPossedee e = base->table->TraiterFusion(0, d);
        // All three records were handed over although the second failed; the failure is nested in
        // a single result at the end.
        EXPECT_EQ(3, cible->recus);
        EXPECT_EQ("Erreur pendant la fusion[doublon]", nbtest::Arbre(e.Erreur()));
    }
    base->SupprimerTables(); // before `autre` goes
}

TEST_F(TablesReseau, FileVerification)
{
    const auto image = Image({Reseau(1, 10, "A"), Vide()});
    lire(image);
    // Takes the bytes by value, so each caller keeps its own image. VerifierFichier is called
    // without the rewind that lire does.
    auto verifier = [&](std::vector<uint8_t> octets) {
        MemoryStream m;
        m.Write(octets.data(), static_cast<int64_t>(octets.size()));
        TBinaryFormatter f(&m);
        return base->table->VerifierFichier(f);
    };
    EXPECT_EQ(nullptr, verifier(image).Erreur());

    auto entete = image;
    // The header is 36 bytes of 0xFF, and one different byte is enough for it to be refused.
    entete[3] = 0;
    TErreurPossedee e = verifier(entete);
    EXPECT_EQ("TNetXi.VerifierFichier : Erreur sur v\xE9rification de la donn\xE9" "e '.TST'"
              "[TNetXi.VerifierEntete : Erreur sur v\xE9rification de l'article vide]",
              nbtest::Arbre(e.Erreur()));

    auto donnee = image;
    // Offset 40 is the low byte of the first record's value, which changes from 10 to 11 in the
    // file while the loaded table still holds 10.
    donnee[36 + 4] = 11;
    e = verifier(donnee);
    ASSERT_NE(nullptr, e.Erreur());
    EXPECT_EQ(1, e.Erreur()->NombreFils());
    EXPECT_NE(std::string::npos, nbtest::Arbre(e.Erreur()).find("Articles diff\xE9rents"));
}

} // namespace
