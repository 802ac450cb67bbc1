// What one large parameter costs the web service: the peak of the process's
// resident memory above what it held before the call, against the size of
// the request's body, and how long another caller waits meanwhile.
//
// The front end of the program (TFicheSvcWPrincipal with the SOAP run time,
// requests processed from the idle pass as in the program) serves a table of
// its own, made as the ports make theirs (ConstructeurPortSvcW): "Longueur"
// takes a text, "Compter" an array of unsigned integers (encoded items with
// their xsi:type, as SOAP-encoding clients write them), "Petit" nothing. One
// client sends the large call once, over loopback; another makes "Petit"
// calls in a loop meanwhile (a new connection each), and the longest of
// those that overlapped the large call is its wait.
//
//   parametres_bench texte [megabytes (default 10)]
//   parametres_bench tableau [items (default 1000000)]
//   parametres_bench creer [megabytes (default 10)] [encoding] [accents]
//   parametres_bench acceder [megabytes (default 10)] [encoding] [accents]
//
// "creer" and "acceder" serve the program's own table of operations instead
// and send the large text as a subject's label, through CreerMatiere or
// AccederMatiereParLibelleEtCode (the code "X"); the other caller makes
// Version calls. The label's rule refuses the text (longer than 30): the
// answer is that fault. The body is written in the encoding given
// (utf-8, the default, iso-8859-1, us-ascii, windows-1252, named by its
// XML declaration and the Content-Type; utf-16 or utf-32, little-endian,
// told by its byte order mark); "accents" makes the label's letters 'é'
// (0xE9 in Windows-1252). The peak is given against the label's bytes as
// sent.
//
// One large call per run: the peak (VmHWM) is reset before it
// (/proc/self/clear_refs), the request text already built and the heap's
// free memory given back (malloc_trim).
#include "ServiceWebEnProcessus.h"
#include "platform/CodePage.h"
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/LignesPort.h"
#include "webservice/PortsSvcW.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* Namespace = "urn:QzSvcWDonnees-PortBanc";
constexpr const char* NamespaceMatieres = "urn:QzSvcWDonnees-PortMatieres";
constexpr const char* NamespaceAdmin = "urn:QzSvcWAdmin-PortAdmin";

// A field of /proc/self/status, in kB.
long Statut(const char* champ)
{
    std::ifstream f("/proc/self/status");
    std::string ligne;
    const std::size_t n = std::strlen(champ);
    while (std::getline(f, ligne))
        if (ligne.compare(0, n, champ) == 0)
            return std::atol(ligne.c_str() + n + 1);
    return -1;
}

std::string Enveloppe(const std::string& operation, const std::string& parametres, const char* ns = Namespace,
                      const std::string& encodage = "UTF-8")
{
    return "<?xml version=\"1.0\" encoding=\"" + encodage + "\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
           "<NS1:" + operation + " xmlns:NS1=\"" + ns + "\">" + parametres + "</NS1:" + operation +
           "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string Requete(std::uint16_t port, const std::string& operation, const std::string& corps,
                    const char* ns = Namespace, const std::string& encodage = "utf-8")
{
    return "POST /Banc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: text/xml; charset=" + encodage + "\r\nSOAPAction: \"" + ns + "#" + operation +
           "\"\r\nAuthorization: Basic " + EncoderBase64("ABC:secret") + "\r\nContent-Length: " +
           std::to_string(corps.size()) + "\r\n\r\n" + corps;
}

// A Windows-1252 text in `encodage` (a byte order mark first in UTF-16
// and UTF-32, little-endian; `marque`: with it).
std::string Encoder(const std::string& texte, const std::string& encodage, bool marque)
{
    if (encodage == "utf-8")
        return platform::windows1252ToUtf8(texte);
    const std::size_t taille = encodage == "utf-16" ? 2 : encodage == "utf-32" ? 4 : 1;
    if (taille == 1)
        return texte;
    std::string r;
    r.reserve((texte.size() + 1) * taille);
    const auto unite = [&](char32_t u) {
        for (std::size_t k = 0; k < taille; ++k)
            r += static_cast<char>((u >> (8 * k)) & 0xFF);
    };
    if (marque)
        unite(0xFEFF);
    for (const char c : texte)
        unite(platform::windows1252ToUnicode(static_cast<unsigned char>(c)));
    return r;
}

// One call over loopback; the answer.
std::string Appel(std::uint16_t port, const std::string& requete)
{
    return banc_service_web::Echanger(port, requete);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_NO_GLIB", "1", 1);
    const std::string mode = argc > 1 ? argv[1] : "texte";
    const bool tableau = mode == "tableau";
    // The program's own operations, a subject's label.
    const bool libelle = mode == "creer" || mode == "acceder";
    const long taille = argc > 2 ? std::atol(argv[2]) : (tableau ? 1000000 : 10);
    const std::string encodage = argc > 3 ? argv[3] : "utf-8";
    const bool accents = argc > 4 && std::string(argv[4]) == "accents";
    QCoreApplication app(argc, argv);

    const auto dossier = std::filesystem::temp_directory_path() / ("parametres_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    platform::SettingsStore::setFolders(dossier.string(), dossier.string());

    TableOperationsSoap table;
    PortSoap port;
    port.Interface = "IQzSvcWBanc";
    port.Classe = "TSvcWBanc";
    port.Mot = "Banc";
    port.Namespace = Namespace;
    port.TitreFrancais = "Banc";
    ConstructeurPortSvcW(table, table.AjouterPort(port))
        .Fonction("Longueur", {"ATexte"}, std::function<uint32_t(std::string)>([](std::string texte) {
                      return static_cast<uint32_t>(texte.size());
                  }))
        .Fonction("Compter", {"ATableau"}, std::function<uint32_t(std::vector<uint32_t>)>([](std::vector<uint32_t> t) {
                      return static_cast<uint32_t>(t.size());
                  }))
        .Fonction("Petit", {}, std::function<uint32_t()>([] { return uint32_t{1}; }));

    TTraitementSvcW runtime(libelle ? TableOperationsSvcW() : table);
    TFicheSvcWPrincipal module(&runtime);
    std::string identifiants;
    if (!banc_service_web::Demarrer(module, identifiants)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const std::uint16_t p = module.PortEcoute();

    std::string parametre;
    std::string operation;
    std::size_t attendu = 0;
    std::size_t libelleEnvoye = 0; // the label's bytes in the body
    if (tableau) {
        operation = "Compter";
        parametre = "<ATableau xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:unsignedInt[" +
                    std::to_string(taille) + "]\">";
        for (long i = 0; i < taille; ++i)
            parametre += "<item xsi:type=\"xsd:unsignedInt\">" + std::to_string(1000000 + i) + "</item>";
        parametre += "</ATableau>";
        attendu = static_cast<std::size_t>(taille);
    } else if (libelle) {
        operation = mode == "creer" ? "CreerMatiere" : "AccederMatiereParLibelleEtCode";
        attendu = static_cast<std::size_t>(taille) * 1000000;
        // No blank at either end: the rule reaches the length.
        std::string texte(attendu, 'x');
        for (std::size_t i = 0; i < attendu; ++i)
            texte[i] = i % 100 == 50 ? ' ' : accents ? '\xE9' : static_cast<char>('a' + i / 100 % 26);
        libelleEnvoye = Encoder(texte, encodage, false).size();
        parametre = "<ALibelle xsi:type=\"xsd:string\">" + texte +
                    "</ALibelle><ACode xsi:type=\"xsd:string\">X</ACode>";
    } else {
        operation = "Longueur";
        attendu = static_cast<std::size_t>(taille) * 1000000;
        std::string texte(attendu, 'x');
        for (std::size_t i = 0; i < attendu; ++i)
            texte[i] = i % 100 == 99 ? '\n' : static_cast<char>('a' + i / 100 % 26);
        parametre = "<ATexte xsi:type=\"xsd:string\">" + texte + "</ATexte>";
    }
    const char* ns = libelle ? NamespaceMatieres : Namespace;
    const std::string grande =
        libelle ? Requete(p, operation,
                          Encoder(Enveloppe(operation, parametre, ns, encodage), encodage, true),
                          ns, encodage)
                : Requete(p, operation, Enveloppe(operation, parametre, ns), ns);
    const std::size_t tailleParametre = parametre.size();
    parametre = std::string();
    const std::string petite = libelle ? Requete(p, "Version", Enveloppe("Version", "", NamespaceAdmin), NamespaceAdmin)
                                       : Requete(p, "Petit", Enveloppe("Petit", ""));
    const char* petiteAttendue = libelle ? "</return>" : ">1</return>";

    std::atomic<bool> enCours{false}, fin{false};
    std::vector<double> attentes; // the small calls that overlapped the large one, ms
    std::mutex verrou;
    long avantKb = 0, pointeKb = 0;
    double dureeGrande = 0;
    std::string reponse;
    std::thread petits([&] {
        while (!fin) {
            const bool pendant = enCours;
            const auto t0 = std::chrono::steady_clock::now();
            const std::string r = Appel(p, petite);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (pendant || enCours) {
                std::lock_guard garde(verrou);
                attentes.push_back(ms);
            }
            if (r.find(petiteAttendue) == std::string::npos)
                std::fprintf(stderr, "small call failed\n");
        }
    });
    std::thread grand([&] {
        Appel(p, petite); // warm-up
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The heap's free memory given back first: a call that reuses
        // pages freed earlier (the request's making) would hide its cost.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // VmHWM := VmRSS
        avantKb = Statut("VmRSS:");
        enCours = true;
        const auto t0 = std::chrono::steady_clock::now();
        reponse = Appel(p, grande);
        dureeGrande = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        enCours = false;
        pointeKb = Statut("VmHWM:");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fin = true;
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    app.exec();
    grand.join();
    module.ArreterServeurHttp(); // a small call still under way ends with its connection
    petits.join();

    std::sort(attentes.begin(), attentes.end());
    const double pic = static_cast<double>(pointeKb - avantKb) * 1024;
    if (libelle) {
        // The rule's refusal, short: the text is not sent back.
        const std::size_t debut = reponse.find("<faultstring>"), fin = reponse.find("</faultstring>");
        const bool refus = debut != std::string::npos && fin != std::string::npos && reponse.size() < 4096;
        std::printf("%s: label of %zu characters, %zu bytes in %s%s (request %zu), answer %s%s\n", operation.c_str(),
                    attendu, libelleEnvoye, encodage.c_str(), accents ? ", accented" : "", grande.size(),
                    refus ? "refused: " : "WRONG", refus ? reponse.substr(debut + 13, fin - debut - 13).c_str() : "");
        std::printf("peak above the start: %.1f MB = %.2f x the label\n", pic / 1e6,
                    pic / static_cast<double>(libelleEnvoye));
    } else {
        const std::string retour = ">" + std::to_string(attendu) + "</return>";
        std::printf("%s: %ld %s, parameter %zu bytes (request %zu), answer %s\n", tableau ? "array" : "text", taille,
                    tableau ? "items" : "MB", tailleParametre, grande.size(),
                    reponse.find(retour) != std::string::npos ? "right" : "WRONG");
        std::printf("peak above the start: %.1f MB = %.2f x the parameter\n", pic / 1e6,
                    pic / static_cast<double>(tailleParametre));
    }
    std::printf("large call: %.0f ms; other caller during it: %zu calls, median %.2f ms, longest %.2f ms\n",
                dureeGrande, attentes.size(), attentes.empty() ? 0.0 : attentes[attentes.size() / 2],
                attentes.empty() ? 0.0 : attentes.back());
    platform::SettingsStore::setFolders("", "");
    std::filesystem::remove_all(dossier);
    return 0;
}
