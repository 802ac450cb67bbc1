// Formatted documents: reading an RTF text into a QTextDocument and writing
// it back, in MB/s of RTF. Documents: paragraphs of text with a bold word
// each (the common case), and one paragraph holding a PNG picture of about
// 1 MiB in hexadecimal; 64 KiB, 1 MiB and 14 MiB (near the reader's limit) of text.
// Reading against size (1 to 14 MiB): empty paragraphs (a block of the
// document each, the densest case), and text with a bold word a line; each
// with the memory the reading took at its peak ("pic") and what the read
// document holds ("document"), in bytes of RSS per byte of RTF; and, for
// the floor of the empty paragraphs, as many empty blocks put into a
// QTextDocument alone (BM_BlocsQtSeuls). Time is processor time.
// Writing text with a colour of its own for each word (the colour table as
// long as the text), in MB/s written: the writer looked colours up one by
// one.
// Build with -DQZ_BENCH=ON in Release; run bench/rtf_bench.

#include "ui/texte/RtfDocument.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

std::string Texte(std::size_t taille)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    while (rtf.size() < taille)
        rtf += "Un paragraphe de texte ordinaire, avec un mot {\\b gras} et un caract\\'e8re accentu\\'e9.\\par\n";
    return rtf + "}";
}

std::string Image()
{
    // Noise, so that the PNG stays near 1 MiB.
    QImage image(600, 600, QImage::Format_RGB32);
    std::mt19937 g(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, g() & 0xFFFFFF);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return "{\\rtf1 {\\pict\\pngblip\\picwgoal1500\\pichgoal1500 " + png.toHex().toStdString() + "}}";
}

std::string Paragraphes(std::size_t taille)
{
    std::string rtf = "{\\rtf1\\ansi ";
    while (rtf.size() + 5 <= taille)
        rtf += "\\par";
    return rtf + "}";
}

// A colour of its own for each word: the colour table as long as the text.
std::string Couleurs(std::size_t taille)
{
    const std::size_t mots = taille / 40;
    std::string rtf = "{\\rtf1{\\colortbl;";
    for (std::size_t i = 0; i < mots; ++i)
        rtf += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256 % 256) + "\\blue" +
               std::to_string(i / 65536) + ";";
    rtf += "}";
    for (std::size_t i = 0; i < mots; ++i)
        rtf += "{\\cf" + std::to_string(i + 1) + " mot} ";
    return rtf + "}";
}

// Resident memory of the process and its peak since the last reset, in bytes.
std::size_t Memoire(const char* champ)
{
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0)
            return std::strtoull(ligne.c_str() + std::char_traits<char>::length(champ), nullptr, 10) * 1024;
    return 0;
}

double TempsProcesseur()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Mesure {
    double Secondes = 0; // processor time of the reading
    double Pic = 0;      // peak resident memory during the reading, over the memory before
    double Document = 0; // resident memory once read, the document alive
    bool Lu = false;
};

// One piece of work (building a document, kept until measured) in a
// process of its own (forked), so that its peak memory is its own and not
// memory that an earlier run freed.
Mesure DansUnFils(const std::function<bool(QTextDocument&)>& travail)
{
    int tube[2];
    if (pipe(tube) != 0)
        return {};
    const pid_t fils = fork();
    if (fils == 0) {
        close(tube[0]);
        const std::size_t avant = Memoire("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const double debut = TempsProcesseur();
        Mesure m;
        {
            QTextDocument d;
            m.Lu = travail(d);
            m.Secondes = TempsProcesseur() - debut;
            m.Document = static_cast<double>(Memoire("VmRSS:") - avant);
            m.Pic = static_cast<double>(Memoire("VmHWM:") - avant);
        }
        const ssize_t ecrit = write(tube[1], &m, sizeof m);
        _exit(ecrit == static_cast<ssize_t>(sizeof m) ? 0 : 1);
    }
    close(tube[1]);
    Mesure m;
    if (fils < 0 || read(tube[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
        m = Mesure{};
    close(tube[0]);
    if (fils > 0)
        waitpid(fils, nullptr, 0);
    return m;
}

// Reading against size: processor time, peak memory and the document's
// memory, per byte of RTF.
void LireMesure(benchmark::State& etat, const std::string& rtf)
{
    Mesure m;
    for (auto _ : etat) {
        m = DansUnFils([&](QTextDocument& d) { return rtf::LireRtf(rtf, d).Lu(); });
        if (!m.Lu) {
            etat.SkipWithError("not read");
            break;
        }
        etat.SetIterationTime(m.Secondes);
    }
    etat.counters["pic"] = m.Pic / static_cast<double>(rtf.size());
    etat.counters["document"] = m.Document / static_cast<double>(rtf.size());
    etat.counters["pic_MiB"] = m.Pic / (1 << 20);
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * rtf.size()));
}

void Lire(benchmark::State& etat, const std::string& rtf)
{
    for (auto _ : etat) {
        QTextDocument document;
        const rtf::ResultatLecture r = rtf::LireRtf(rtf, document);
        if (!r.Lu())
            etat.SkipWithError(r.Erreur.c_str());
        benchmark::DoNotOptimize(document.characterCount());
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * rtf.size()));
}

void Ecrire(benchmark::State& etat, const std::string& rtf)
{
    QTextDocument document;
    (void)rtf::LireRtf(rtf, document);
    std::size_t taille = 0;
    for (auto _ : etat) {
        const std::string ecrit = rtf::EcrireRtf(document);
        taille = ecrit.size();
        benchmark::DoNotOptimize(ecrit.data());
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille));
}

void BM_LireTexte(benchmark::State& etat) { Lire(etat, Texte(static_cast<std::size_t>(etat.range(0)))); }
void BM_EcrireTexte(benchmark::State& etat) { Ecrire(etat, Texte(static_cast<std::size_t>(etat.range(0)))); }
void BM_LireImage(benchmark::State& etat) { Lire(etat, Image()); }
void BM_EcrireImage(benchmark::State& etat) { Ecrire(etat, Image()); }

void BM_LireParagraphesVides(benchmark::State& etat)
{
    LireMesure(etat, Paragraphes(static_cast<std::size_t>(etat.range(0))));
}
void BM_LireTexteMesure(benchmark::State& etat) { LireMesure(etat, Texte(static_cast<std::size_t>(etat.range(0)))); }

// The floor of the empty paragraphs: as many empty blocks put into a
// QTextDocument through a cursor, as the reader does, and nothing else.
void BM_BlocsQtSeuls(benchmark::State& etat)
{
    const std::size_t taille = Paragraphes(static_cast<std::size_t>(etat.range(0))).size();
    const int blocs = static_cast<int>(taille / 4);
    Mesure m;
    for (auto _ : etat) {
        m = DansUnFils([&](QTextDocument& d) {
            d.setUndoRedoEnabled(false);
            QTextCursor c(&d);
            c.beginEditBlock();
            QTextBlockFormat bloc;
            bloc.setAlignment(Qt::AlignLeft);
            QTextCharFormat marque;
            marque.setFontPointSize(12);
            for (int i = 1; i < blocs; ++i)
                c.insertBlock(bloc, marque);
            c.endEditBlock();
            return true;
        });
        etat.SetIterationTime(m.Secondes);
    }
    etat.counters["pic"] = m.Pic / static_cast<double>(taille);
    etat.counters["document"] = m.Document / static_cast<double>(taille);
    etat.counters["pic_MiB"] = m.Pic / (1 << 20);
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille));
}

void BM_EcrireCouleurs(benchmark::State& etat) { Ecrire(etat, Couleurs(static_cast<std::size_t>(etat.range(0)))); }

BENCHMARK(BM_EcrireCouleurs)->RangeMultiplier(2)->Range(256 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocsQtSeuls)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Arg(14 << 20)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LireParagraphesVides)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Arg(14 << 20)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LireTexteMesure)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Arg(14 << 20)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LireTexte)->Arg(64 << 10)->Arg(1 << 20)->Arg(14 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcrireTexte)->Arg(64 << 10)->Arg(1 << 20)->Arg(14 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LireImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcrireImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
