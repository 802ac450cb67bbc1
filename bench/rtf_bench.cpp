// Formatted documents: reading an RTF text into a QTextDocument and writing
// it back, in MB/s of RTF. Documents: paragraphs of text with a bold word
// each (the common case), and one paragraph holding a PNG picture of about
// 1 MiB in hexadecimal; 64 KiB, 1 MiB and 14 MiB (near the reader's limit) of text.
// Build with -DQZ_BENCH=ON in Release; run bench/rtf_bench.

#include "ui/RtfDocument.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdlib>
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
