// The list grid over 10,000 lines: a full repaint of the visible part (the
// owner's data walked through the cursor events, every cell drawn with its
// text), at the top and scrolled to the middle, and one typed search (the
// owner finds the line in its sorted names; the list selects it, scrolls to
// it and asks for a repaint). Widgets on the offscreen platform.
// Build with -DQZ_BENCH=ON in Release; run bench/list_bench.

#include "ui/base/Horloge.h"
#include "ui/grille/RynStringList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLignes = 10000;

// The owner: sorted names with a code and a count, and a data cursor.
struct Proprietaire {
    std::vector<std::string> noms, codes;
    int curseur = 0, sauve = 0;
    Proprietaire()
    {
        for (int i = 0; i < kLignes; ++i) {
            char nom[32], code[8];
            std::snprintf(nom, sizeof nom, "Salle %05d batiment %c", i, 'A' + i % 26);
            std::snprintf(code, sizeof code, "S%04d", i % 10000);
            noms.emplace_back(nom);
            codes.emplace_back(code);
        }
    }
};

struct Liste {
    Proprietaire donnees;
    TRynStringList liste;
    QPixmap cible{640, 800};

    Liste()
    {
        liste.SetDefaultRowHeight(20);
        auto entete = [](TRynStringList* l, int c, int, const QRect& r, TListRynDrawState, QPainter& p) {
            p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QString::fromStdString(l->NomColonneAffichee(c + 1)));
        };
        auto nom = [this](TRynStringList*, int, int, const QRect& r, TListRynDrawState, QPainter& p) {
            p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter,
                       QString::fromLatin1(donnees.noms[static_cast<std::size_t>(donnees.curseur)].c_str()));
        };
        auto code = [this](TRynStringList*, int, int, const QRect& r, TListRynDrawState, QPainter& p) {
            p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter,
                       QString::fromLatin1(donnees.codes[static_cast<std::size_t>(donnees.curseur)].c_str()));
        };
        auto numero = [this](TRynStringList*, int, int, const QRect& r, TListRynDrawState, QPainter& p) {
            p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QString::number(donnees.curseur + 1));
        };
        liste.AjouterColonne("N", 60, entete, entete, numero, nullptr, "");
        liste.AjouterColonne("Nom", 300, entete, entete, nom, nullptr, "");
        liste.AjouterColonne("Code", 120, entete, entete, code, nullptr, "");
        liste.SetFixedCols(1);
        liste.SurSauverPointeurs = [this](TRynCustomList*) { donnees.sauve = donnees.curseur; };
        liste.SurRestaurerPointeurs = [this](TRynCustomList*) { donnees.curseur = donnees.sauve; };
        liste.SurAccederAuPremier = [this](TRynCustomList* l, TListCoord c) {
            donnees.curseur = c.Y - l->FixedRows();
            return true;
        };
        liste.SurAvancer = [this](TRynCustomList*, TListCoord) {
            ++donnees.curseur;
            return true;
        };
        liste.SurParseur = [this](TRynCustomList*, const std::string& t) {
            const auto it = std::lower_bound(donnees.noms.begin(), donnees.noms.end(), t);
            if (it == donnees.noms.end() || it->compare(0, t.size(), t) != 0)
                return -1;
            return static_cast<int>(it - donnees.noms.begin()) + 1;
        };
        liste.DefinirNombreLignes(kLignes, 0, 0);
        liste.resize(cible.size());
        liste.show();
        QApplication::processEvents();
    }
};

Liste& liste()
{
    static Liste* l = new Liste;
    return *l;
}

void Repeindre(benchmark::State& s)
{
    Liste& l = liste();
    l.liste.DeplacerCoin(l.liste.FixedCols(), static_cast<int>(s.range(0)));
    for (auto _ : s) {
        l.liste.render(&l.cible);
        benchmark::DoNotOptimize(l.cible);
    }
    s.counters["lignes_visibles"] = l.liste.VisibleRowCount();
}
BENCHMARK(Repeindre)->Arg(1)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One typed character = one search through the owner, the selection
// moved to the line found and scrolled into view.
void Rechercher(benchmark::State& s)
{
    Liste& l = liste();
    HorlogeUI::Fausse horloge;
    const std::string texte = "Salle 07531|Salle 00042|Salle 09999|Salle 05000|";
    std::size_t i = 0;
    for (auto _ : s) {
        char c = texte[i++ % texte.size()];
        if (c == '|') {
            horloge.Avancer(2000); // the next character starts a new search
            c = texte[i++ % texte.size()];
        }
        horloge.Avancer(10);
        const int cle = c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0') : (c == ' ' ? Qt::Key_Space : Qt::Key_A);
        QKeyEvent touche(QEvent::KeyPress, cle, {}, QString(QChar::fromLatin1(c)));
        QApplication::sendEvent(&l.liste, &touche);
    }
    s.counters["ligne"] = l.liste.LigneSelectionnee(1);
}
BENCHMARK(Rechercher)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int qargc = 1;
    static char nom[] = "list_bench";
    static char* qargv[] = {nom, nullptr};
    QApplication application(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
