// Results and errors, TSerializable, with the program's published-parameter
// list.
#include "runtime/Erreur.h"
#include "runtime/ErreurPossedee.h"
#include "runtime/RamasseMiettes.h"
#include "tests/support/Modules.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <variant>

namespace {

// The fixture's tear-down frees what is still temporary.
struct Resultats : qztest::Modules<qztest::Couche::Runtime> {
    // Runs one collector pass at a point the test chooses, so it can check what that pass frees
    // and what it leaves.
    static void passeCollecteur() { TSingletonRamasseMiettes::Executer(); }
};

// Joins the texts of the direct children with "|", in child order; grandchildren are not visited.
// The separator depends on whether s is still empty, so a later child without text shows as a
// trailing "|". Every child must be an IResultat, since the cast result is used unchecked.
std::string textes(INoeud& n)
{
    std::string s;
    for (INoeud* f : n.Fils())
        s += (s.empty() ? "" : "|") + dynamic_cast<IResultat*>(f)->GetTexte();
    return s;
}

TEST_F(Resultats, RattacherBuildsOneContextErrorPerLevel)
{
    TErreur* variable = nullptr;
    // A null error means success and builds no context, so the variable stays null and can itself
    // be tested for failure.
    TErreur::Rattacher(nullptr, variable, "TContexte.Operation");
    EXPECT_EQ(nullptr, variable);

    // The first real error creates the context node with the given text. Later errors join that
    // node, so their own context text is dropped, and a null in between changes nothing.
    TErreur::Rattacher(new TErreur("un"), variable, "TContexte.Operation");
    TErreur::Rattacher(nullptr, variable, "TContexte.Operation");
    TErreur::Rattacher(new TErreur("deux"), variable, "ignored");
    TErreur::Rattacher(new TErreur("trois"), variable, "ignored");
    ASSERT_NE(nullptr, variable);
    EXPECT_EQ("TContexte.Operation", variable->GetTexte());
    EXPECT_EQ("un|deux|trois", textes(*variable));

    TErreur* exterieur = nullptr;
    TErreur::Rattacher(variable, exterieur, "TAppelant.Traiter");
    // Descendants() holds four nodes, variable and its three messages, so taking one away leaves
    // the messages.
    EXPECT_EQ(3u, exterieur->Descendants().size() - 1);
    EXPECT_EQ(exterieur, variable->GetPere());
    // From "un" the climb passes through variable up to exterieur.
    EXPECT_EQ(exterieur, dynamic_cast<TErreur*>(variable->FilsNumero(0)->Racine()));
}

// Counts destructions, so a test can see when a tree is freed and how many of its nodes went.
// Plain TErreur nodes in the same tree are not counted.
class TErreurComptee : public TErreur {
    QZ_CLASSE(TErreurComptee)
    explicit TErreurComptee(const std::string& message) : TErreur(message) {}
    explicit TErreurComptee(TVierge v) : TErreur(v) {}
    ~TErreurComptee() override { ++detruites; }
    // Shared by all instances, so the test sets it back to 0 before each new count.
    static inline int detruites = 0;
};
QZ_DEFINIR_CLASSE(TErreurComptee, TErreur)

static_assert(!std::is_copy_constructible_v<TErreurPossedee> && !std::is_copy_assignable_v<TErreurPossedee>);
// Handing an error on cannot fail halfway, so a tree always has one clear owner.
static_assert(std::is_nothrow_move_constructible_v<TErreurPossedee>);

TEST_F(Resultats, OwnedErrorOutlivesTheCollectorAndIsFreedOnce)
{
    TErreurComptee::detruites = 0;
    {
        // An empty holder and one built from null are the same state: success, with no text.
        TErreurPossedee succes;
        EXPECT_TRUE(succes.Reussite());
        EXPECT_EQ("", succes.Texte());
        EXPECT_EQ(nullptr, TErreurPossedee(nullptr).Erreur());

        auto* racine = new TErreurComptee("TTable.Appliquer");
        racine->AjouterResultat(new TErreurComptee("conversion"));
        TErreurPossedee e(racine);
        EXPECT_FALSE(racine->EstTemporaire()) << "taken: the collector leaves it alone";
        passeCollecteur();
        EXPECT_EQ(0, TErreurComptee::detruites);
        ASSERT_TRUE(e.Echec());
        // The owner's text joins the root and its child with " : ".
        EXPECT_EQ("TTable.Appliquer : conversion", e.Texte());
        // An error attached to a parent is not taken from it.
        EXPECT_THROW(TErreurPossedee(dynamic_cast<TErreur*>(racine->FilsNumero(0))), EInvalidOperation);

        // Moves hand the tree on; assigning over a held error frees it.
        TErreurPossedee f = std::move(e);
        // The source of a move is empty and reads as success, while f holds the very same node:
        // the tree is not copied.
        EXPECT_TRUE(e.Reussite());
        EXPECT_EQ(racine, f.Erreur());
        f = TErreurPossedee(new TErreurComptee("autre"));
        // Two nodes went, the old root and its child "conversion"; "autre" is now held by f.
        EXPECT_EQ(2, TErreurComptee::detruites);
        TErreurComptee::detruites = 0;


        // Handed back to code that speaks TErreur*: temporary again, freed
        // by the next collector pass.
        TErreur* rendue = f.Liberer();
        EXPECT_TRUE(f.Reussite());
        EXPECT_TRUE(rendue->EstTemporaire());
        passeCollecteur();
        EXPECT_EQ(1, TErreurComptee::detruites);
        TErreurComptee::detruites = 0;

        // Hung under a context error, which owns it from then on.
        TErreurPossedee g(new TErreurComptee("g"));
        TErreur* contexte = nullptr;
        g.Rattacher(contexte, "TAppelant.Traiter");
        EXPECT_TRUE(g.Reussite());
        ASSERT_NE(nullptr, contexte);
        EXPECT_EQ("g", textes(*contexte));
        // h takes the context root and with it the whole tree, so leaving this scope frees both
        // nodes.
        TErreurPossedee h(contexte);
        EXPECT_EQ(0, TErreurComptee::detruites);
    }
    // The count is 1 because the context node is a plain TErreur and only "g" is a TErreurComptee.
    EXPECT_EQ(1, TErreurComptee::detruites) << "the context tree is freed with its owner";
}

TEST_F(Resultats, KindsAndTexts)
{
    auto* r = new TResultat;
    EXPECT_FALSE(r->EstErreur());
    EXPECT_FALSE(r->EstAnnulation());
    EXPECT_EQ("", r->GetTexte());
    // A cancellation also answers true to EstErreur, so code that must tell the two apart has to
    // ask EstAnnulation.
    auto* a = new TErreurAnnulation("Annul\xE9");
    EXPECT_TRUE(a->EstErreur());
    EXPECT_TRUE(a->EstAnnulation());
    EXPECT_EQ("Annul\xE9", a->GetTexte());
    EXPECT_TRUE(r->EstTemporaire());
    EXPECT_TRUE(a->EstTemporaire());
    passeCollecteur(); // both freed (the sanitizer build checks)
}

TEST_F(Resultats, ChildrenAreOwnedByTheirNode)
{
    auto* racine = new TErreur("racine");
    auto* enfant = new TErreur("enfant");
    auto* petit = new TErreur("petit");
    // Each child stops being temporary when it is attached, because its parent now frees it.
    racine->AjouterResultat(enfant);
    enfant->AjouterResultat(petit);
    EXPECT_FALSE(enfant->EstTemporaire());
    EXPECT_FALSE(petit->EstTemporaire());
    // Only the root was still temporary, so this one call protects all three nodes.
    racine->RendrePermanent();
    passeCollecteur();
    // The whole tree survives the idle pass.
    EXPECT_EQ("enfant", textes(*racine));
    EXPECT_EQ("petit", textes(*enfant));

    // A detached child goes back to the collector.
    racine->RetirerFils(enfant);
    EXPECT_EQ(0, racine->NombreFils());
    // petit stays attached to enfant, so it is freed with it, not by the collector directly.
    EXPECT_TRUE(enfant->EstTemporaire());
    passeCollecteur(); // frees enfant and petit
    EXPECT_EQ(0, racine->NombreFils());

    // Freeing a child takes it out of its parent; freeing the root frees all.
    auto* autre = new TErreur("autre");
    racine->AjouterResultat(autre);
    racine->AjouterResultat(new TErreur("dernier"));
    // The destructor unlinks autre from racine, otherwise deleting the root would free it a second
    // time.
    delete autre;
    EXPECT_EQ("dernier", textes(*racine));
    delete racine;
}

TEST_F(Resultats, TreesRoundTripWithChildrenAndMessages)
{
    TErreur* erreur = nullptr;
    // The literal is split because f is a hex digit and would be read as part of the \xE9 escape.
    TErreur::Rattacher(new TErreur("R\xE9" "f\xE9rence nulle"), erreur, "TTable.Affecter");
    TErreur* sous = nullptr;
    TErreur::Rattacher(new TErreurAnnulation("annul\xE9"), sous, "TIndex.Placer");
    TErreur::Rattacher(sous, erreur, "ignored");
    erreur->AjouterResultat(new TResultat);

    TBinaryFormatter f;
    erreur->EcrireDans(f, nullptr);
    f.SetPosition(0);
    std::unique_ptr<TErreur> lu = LireObjetDe<TErreur>(f);
    ASSERT_TRUE(lu);
    EXPECT_TRUE(lu->EstTemporaire()); // written temporary, read temporary
    // The unique_ptr owns the tree from here, so the collector must no longer have a claim on it.
    lu->RendrePermanent();
    EXPECT_EQ("TTable.Affecter", lu->GetTexte());
    ASSERT_EQ(3, lu->NombreFils());
    // The third child is the plain TResultat, whose empty text leaves the trailing "|".
    EXPECT_EQ("R\xE9" "f\xE9rence nulle|TIndex.Placer|", textes(*lu));
    auto* sousLu = dynamic_cast<TErreur*>(lu->FilsNumero(1));
    ASSERT_TRUE(sousLu);
    EXPECT_EQ(lu.get(), sousLu->GetPere());
    ASSERT_EQ(1, sousLu->NombreFils());
    EXPECT_TRUE(dynamic_cast<IResultat*>(sousLu->FilsNumero(0))->EstAnnulation());
    EXPECT_EQ("TResultat", dynamic_cast<TObject*>(lu->FilsNumero(2))->ClassName());
    // Reading used up exactly the bytes written; one more or less would shift whatever follows in
    // a stream.
    EXPECT_EQ(f.GetTaille(), f.GetPosition());

    TCustomTraceur t;
    // Finding the text at position 0 means the trace starts with it; the rest is not compared.
    const std::string trace = lu->Tracer(false, &t);
    // Each node traces its published message through its typed parameter.
    EXPECT_EQ(0u, trace.find("TErreur\r\n  TParametreString\r\n    STRING\r\n      Valeur = TTable.Affecter\r\n"
                             "  TErreur\r\n    TParametreString\r\n      STRING\r\n        Valeur = R"))
        << trace;
}

TEST_F(Resultats, EResultatCarriesTheMessageAlsoWhenReadBack)
{
    auto* e = new TErreur("Impossible");
    try {
        e->Declencher();
        FAIL();
    } catch (const EResultat& x) {
        EXPECT_EQ("Impossible", x.message());
        // The exception carries the same result object, not a copy.
        EXPECT_EQ(e, x.Resultat());
    }

    TBinaryFormatter f;
    {
        EResultat x(e);
        f.EcrireObjet(&x);
    }
    f.SetPosition(0);
    std::unique_ptr<EResultat> lu = LireObjetDe<EResultat>(f);
    ASSERT_TRUE(lu);
    EXPECT_EQ("Impossible", lu->message());
    ASSERT_TRUE(lu->Resultat());
    EXPECT_TRUE(lu->Resultat()->EstErreur());

    // A permanent result read back is owned by the exception.
    auto* p = new TErreur("permanent");
    p->RendrePermanent();
    TBinaryFormatter g;
    {
        EResultat x(p);
        g.EcrireObjet(&x);
    }
    // x did not free the permanent result it was built on, so the test deletes p itself.
    delete p;
    g.SetPosition(0);
    std::unique_ptr<EResultat> lu2 = LireObjetDe<EResultat>(g);
    EResultat copie(*lu2);
    // The copy must still give its result once the exception it was copied from is gone.
    lu2.reset();
    EXPECT_EQ("permanent", copie.Resultat()->GetTexte());
}

TEST_F(Resultats, MalformedResultStreamsAreRefused)
{
    // A child count far beyond the bytes left.
    auto* r = new TErreur("x");
    TBinaryFormatter f;
    r->EcrireDans(f, nullptr);
    // With no children, the last four bytes are the child count, so this announces 268,435,456 of
    // them.
    f.SetPosition(f.GetTaille() - 4);
    f.EcrireInteger(0x10000000);
    f.SetPosition(0);
    EXPECT_THROW(LireObjetDe<TErreur>(f), EReadError);

    // A list of another class in place of the published list.
    TBinaryFormatter g;
    g.EcrireChaine("TErreur");
    g.EcrireChaine("NIL");
    g.EcrireBooleen(false);
    // A valid object of the wrong class, so the class check refuses it with EInvalidCast rather
    // than a read error.
    TResultat* intrus = new TResultat;
    g.EcrireObjet(intrus);
    g.SetPosition(0);
    EXPECT_THROW(LireObjetDe<TErreur>(g), EInvalidCast);
}

TEST_F(Resultats, NoListMakerMeansNoPublishedValues)
{
    // The constructor publishes its text through this list, so without a maker no TErreur can be
    // built.
    InstallerFabriqueParametresPublies(nullptr);
    EXPECT_THROW(TErreur("x"), EListError);
}

} // namespace
