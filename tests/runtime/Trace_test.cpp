/*
 * Checks a tracer that turns calls into indented lines ending in CR LF, returns the text written
 * and keeps it in memory or in a file. A single tracer runs through a sequence of settings in the
 * format test, so line numbers, counts and stored content depend on the calls before. Noeud, a
 * small chain of traceable objects, drives the tracer to show how nesting raises the level and
 * restores it.
 */
#include "runtime/Trace.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The cast holds for a tracer that writes to memory, including one whose file could not be opened.
// Calling this on a tracer with an open file would be undefined behaviour.
std::string contenuTrace(TCustomTraceur& t)
{
    auto& m = static_cast<MemoryStream&>(t.Flux());
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

TEST(Traceur, LineFormat)
{
    TCustomTraceur t;
    EXPECT_EQ("", t.Tracer(""));
    EXPECT_EQ(0, t.NombreLignes());

    t.AvecNumeros = true;
    EXPECT_EQ("[     1 ] abc\r\n", t.Tracer("abc"));
    t.AvecNumeros = false;

    t.SetNiveau(2);
    // Each level indents by two spaces, and every line of a text with line breaks gets the indent.
    EXPECT_EQ("    un\r\n    deux\r\n", t.Tracer("un\r\ndeux"));
    t.SetNiveau(1);
    EXPECT_EQ("  Libelle = x\r\n", t.TracerValeur("Libelle", "x"));
    EXPECT_EQ("  valeur\r\n", t.OuvrirBalise("classe", "valeur"));
    EXPECT_EQ("", t.FermerBalise("classe"));
    EXPECT_EQ("  n = 5\r\n", t.TracerFormat("n = %d", {5}));
    t.SetNiveau(-3);
    EXPECT_EQ(0, t.Niveau());
    // Calls that wrote text are counted, not lines: the two-line text counts once, so the stream
    // holds six lines for a count of 5.
    EXPECT_EQ(5, t.NombreLignes());
    EXPECT_EQ("[     1 ] abc\r\n    un\r\n    deux\r\n  Libelle = x\r\n  valeur\r\n  n = 5\r\n", contenuTrace(t));

    t.Actif = false;
    EXPECT_EQ("", t.Tracer("rien"));
    EXPECT_EQ(5, t.NombreLignes());

    t.Actif = true;
    t.AvecHorodatage = true;
    const std::string ligne = t.Tracer("h");
    ASSERT_EQ(17u + 3u + 3u, ligne.size()) << ligne; // "dd/mm/yy hh:nn:ss | h\r\n"
    // The clock changes from run to run, so the length and the tail are checked instead of the
    // full text.
    EXPECT_EQ(" | h\r\n", ligne.substr(17));

    std::string vu;
    t.SurTrace = [&](TCustomTraceur&, const std::string& l) { vu = l; };
    t.AvecHorodatage = false;
    t.Tracer("z");
    EXPECT_EQ("z\r\n", vu);
}

TEST(Traceur, MemoryIsBounded)
{
    TCustomTraceur t;
    t.TailleMaximaleMemoire = 1000;
    // The 500 lines amount to 5390 bytes, far above the limit. The oldest are dropped at a line
    // boundary, while the line count still includes them.
    for (int i = 0; i < 500; ++i)
        t.TracerFormat("ligne %d", {i});
    const std::string c = contenuTrace(t);
    EXPECT_LE(c.size(), 1000u);
    EXPECT_GE(c.size(), 400u);
    EXPECT_EQ(0u, c.find("ligne ")); // starts at a line
    EXPECT_NE(std::string::npos, c.find("ligne 499\r\n"));
    EXPECT_EQ(500, t.NombreLignes());
    EXPECT_EQ(TailleMaximaleTraceurParDefaut, TraceurParDefaut().TailleMaximaleMemoire);
}

TEST(Traceur, FileTracerOverwritesTheOldContent)
{
    qztest::TempDir dir;
    const auto nom = (dir.path() / "x.traces").string();
    {
        // The old content is longer than the new, so opening without truncation would leave a
        // visible tail.
        std::ofstream(nom) << "une tres longue ligne d'avant\r\n";
    }
    {
        // The inner scope destroys the tracer, which releases the file before it is read back.
        TCustomTraceur t(nom);
        t.Tracer("neuf");
    }
    std::ifstream in(nom, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ("neuf\r\n", ss.str());
    // A name that cannot be opened falls back to memory.
    TCustomTraceur m((dir.path() / "absent" / "y").string());
    m.Tracer("x");
    EXPECT_EQ("x\r\n", contenuTrace(m));
}

// A traceable object with two values and one child.
class Noeud : public ITracable {
public:
    // The child is borrowed, so it must outlive its parent.
    explicit Noeud(std::string nom, Noeud* enfant = nullptr) : nom_(std::move(nom)), enfant_(enfant) {}
    bool GetTraceActive() override { return actif; }
    void SetTraceActive(bool a) override { actif = a; }
    std::string TracerAttributs(TCustomTraceur& t) override
    {
        return t.TracerValeur("a", "1") + t.TracerValeur("b", nom_);
    }
    std::string TracerContenu(bool option, TCustomTraceur& t) override
    {
        return enfant_ ? enfant_->Tracer(option, &t) : std::string();
    }
    // The shared routine calls back TracerAttributs and TracerContenu; the latter calls Tracer on
    // the child, which gives the recursion.
    std::string Tracer(bool option, TCustomTraceur* t) override { return TracerObjetStandard(*this, "TNoeud", option, t); }
    std::string TexteTrace() override { return Tracer(false, nullptr); }
    bool actif = true;

private:
    std::string nom_;
    Noeud* enfant_;
};

TEST(Traceur, ObjectTraceIsIndentedByLevel)
{
    Noeud enfant("e");
    Noeud parent("p", &enfant);
    TCustomTraceur t;
    EXPECT_EQ("TNoeud\r\n  a = 1\r\n  b = p\r\n  TNoeud\r\n    a = 1\r\n    b = e\r\n", parent.Tracer(false, &t));
    EXPECT_EQ(0, t.Niveau());
    parent.actif = false;
    t.SetNiveau(3);
    EXPECT_EQ("", parent.Tracer(false, &t));
    EXPECT_EQ(3, t.Niveau());
}

} // namespace
