// Fuzz target over the road of an HTTP request, from the bytes a client
// sends to the answer: the request parser and its limits, the server's own
// refusals, then the web-service module's checks (Content-Length, its
// limit, Authorization, SOAPAction), the body collected and the SOAP
// request run. No socket: the bytes go to a detached connection of the
// module's server. The first input byte chooses the module (bit 0: the
// default settings, deferred processing and deferred 401; or a started
// module with a 1 KB size limit applied, a 4 KB hard cap, immediate
// processing and literal messages rewritten to plain types) and the size of
// the pieces the bytes arrive in (bits 1..7: 1..128 bytes); the rest is
// what the client sends. Idle passes, each followed by the loop's due
// events, run after each piece.
// Any input is acceptable; a crash, an answer whose Content-Length is not
// its body's, an XML answer that is not well-formed, an answer after one
// that closes, a SOAP request processed
// without the right credentials or with a body other than the declared
// length, or a connection left behind is not.
#include "fuzz/TableFuzz.h"
#include "platform/MessageLoop.h"
#include "platform/SettingsStore.h"
#include "webservice/ControlesHttp.h"
#include "webservice/SvcWPrincipal.h"
#include "webservice/TraitementSvcW.h"

#include <pugixml.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

void verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "http_fuzz: %s\n", quoi);
        std::abort();
    }
}

const std::string& Attendue()
{
    static const std::string valeur = "Basic " + EncoderBase64("fuzz:secret");
    return valeur;
}

// The program's processing, checked on the way in.
class TraitementVerifie : public TTraitementSvcW {
public:
    using TTraitementSvcW::TTraitementSvcW;

    void TraiterSoap(const TRequeteHttp& requete, std::string& reponse) override
    {
        const auto autorisation = requete.Entete("Authorization");
        verifier(autorisation && AutorisationBasicValide(*autorisation, Attendue()),
                 "SOAP request processed without the right credentials");
        const auto longueur = requete.Entete("Content-Length");
        verifier(longueur.has_value(), "SOAP request processed without Content-Length");
        std::uint64_t n = 0;
        const auto lu = std::from_chars(longueur->data(), longueur->data() + longueur->size(), n);
        verifier(lu.ec == std::errc() && n == requete.Corps.size(), "body other than the declared length");
        TTraitementSvcW::TraiterSoap(requete, reponse);
    }
};

struct Banc {
    std::filesystem::path dossier;
    TableOperationsSoap table = fuzz::CreerTableFuzz();
    std::unique_ptr<TraitementVerifie> traitement;
    std::unique_ptr<TFicheSvcWPrincipal> modules[2];

    Banc()
    {
        platform::MessageLoop::createApplication({"http_fuzz"}, platform::ApplicationKind::Headless);
        char modele[] = "/tmp/http_fuzz.XXXXXX";
        verifier(mkdtemp(modele) != nullptr, "no temporary folder");
        dossier = modele;
        platform::SettingsStore::setFolders((dossier / "u").string(), (dossier / "m").string());
        traitement = std::make_unique<TraitementVerifie>(table);
        for (auto& m : modules) {
            m = std::make_unique<TFicheSvcWPrincipal>(traitement.get(), "Fuzz");
            m->IdentifiantsHttp = [] { return Attendue(); };
            m->Journal = [](const std::string&) {};
        }
        // The second is started (on a loopback port nobody calls) so that
        // its settings are the ones in effect.
        TParametresSvcW& p = modules[1]->Parametres;
        p.AdresseIp = "127.0.0.1";
        p.PortIp = 0;
        p.TailleLimite = 1;
        p.AppliquerTailleLimite = true;
        p.TailleMaximale = 4;
        p.DiffererTraitementSoap = false;
        p.DiffererErreur401 = false;
        p.RPCLiteral = true;
        p.UniquementTypesSimples = true;
        if (!modules[1]->DemarrerServeurHttp())
            modules[1] = nullptr;
    }
    ~Banc()
    {
        for (auto& m : modules)
            m.reset();
        std::error_code e;
        std::filesystem::remove_all(dossier, e);
    }
};

// Checks the answers sent on one connection: each a status line, header
// lines and exactly its Content-Length of body; only "100 Continue" and a
// kept-alive 401 may be followed by another.
void VerifierReponses(std::string_view envoye)
{
    bool fermee = false;
    while (!envoye.empty()) {
        verifier(!fermee, "answer after one that closes the connection");
        verifier(envoye.rfind("HTTP/1.0 ", 0) == 0 || envoye.rfind("HTTP/1.1 ", 0) == 0, "bad status line");
        const auto finEntete = envoye.find("\r\n\r\n");
        verifier(finEntete != std::string_view::npos, "answer header without its end");
        const std::string_view entete = envoye.substr(0, finEntete + 2);
        const std::string_view statut = envoye.substr(9, 3);
        envoye.remove_prefix(finEntete + 4);
        if (statut == "100")
            continue;
        const auto p = entete.find("\r\nContent-Length: ");
        verifier(p != std::string_view::npos, "answer without Content-Length");
        const std::string_view valeur = entete.substr(p + 18);
        std::size_t longueur = 0;
        const auto lu = std::from_chars(valeur.data(), valeur.data() + valeur.size(), longueur);
        verifier(lu.ec == std::errc() && lu.ptr[0] == '\r', "bad Content-Length");
        verifier(longueur <= envoye.size(), "body shorter than its Content-Length");
        // SOAP answers and the WSDL (its host taken from the request) stay
        // well-formed XML whatever the request held.
        const std::string_view corps = envoye.substr(0, longueur);
        if (corps.rfind("<?xml", 0) == 0) {
            pugi::xml_document doc;
            verifier(bool(doc.load_buffer(corps.data(), corps.size())), "answer is not well-formed XML");
        }
        envoye.remove_prefix(longueur);
        fermee = !(statut == "401" && entete.find("\r\nConnection: keep-alive\r\n") != std::string_view::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Banc banc;
    TFicheSvcWPrincipal* module = banc.modules[data[0] & 1].get();
    if (!module)
        module = banc.modules[0].get();
    const std::size_t morceau = 1 + (data[0] >> 1);
    const char* octets = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;

    platform::HttpServer& serveur = module->ServeurHttp();
    const auto connexion = serveur.openDetached();
    auto passesAuRepos = [&] {
        for (int i = 0; i < 4; ++i) {
            bool fini = true;
            module->TraiterRequetesDifferees(fini);
            // A kept-alive answer reads on from the bytes that came before
            // it at the next pass of the loop.
            QCoreApplication::processEvents();
            if (fini)
                break;
        }
    };
    for (std::size_t i = 0; i < n; i += morceau) {
        connexion->receive(std::string_view(octets + i, std::min(morceau, n - i)));
        passesAuRepos();
    }
    passesAuRepos();
    VerifierReponses(connexion->sentText());
    verifier(connexion->peakInputBytes() <= std::max<std::size_t>(n, 1), "more bytes held than arrived");
    connexion->close();
    verifier(serveur.connectionCount() == 0, "connection left open on the server");
    return 0;
}
