// The seam between the HTTP front end and what answers the requests: one
// parsed request as the processing sees it, one answer, and the hooks
// through which the front end hands a GET to the page generator and a POST
// to the SOAP run time.
//
// Texts are bytes: header values as received (ASCII in practice), bodies as
// received on input and as sent on output (Windows-1252 declared as
// "iso-8859-1" for the documents and answers of this program).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A POST's body read ahead of its turn, off the model's thread (see
// ITraitementSvcW::LireSoap); what it holds is the reader's own.
class TLectureAnticipee {
public:
    virtual ~TLectureAnticipee() = default;
};

// One HTTP request whose header has been parsed (and, for a POST, whose
// body has been collected).
struct TRequeteHttp {
    std::string Methode;  // "GET", "POST"
    std::string Chemin;   // request target as received, e.g. "/wsdl" or "/Admin"
    // "HTTP/1.0" or "HTTP/1.1", built from the parsed version numbers (never
    // the text as received).
    std::string Version = "HTTP/1.1";
    // Header lines in the order received: name as received, value without
    // its surrounding blanks.
    std::vector<std::pair<std::string, std::string>> Entetes;
    std::string Corps;    // POST body, exactly the declared Content-Length bytes
    // Set when the body was read ahead (Corps is then empty).
    std::shared_ptr<TLectureAnticipee> Lecture;
    // The request's host as "host" or "host:port": the one it names (the
    // authority of a target in absolute form, else the "Host" header) when
    // it is a well-formed host[:port], otherwise the local address and port
    // the request came in on ("127.0.0.1:8080").
    std::string Hote;
    // The "SOAPAction" header value, trimmed, with one pair of surrounding
    // double quotes removed (empty when the header is empty).
    std::string SoapAction;

    // The value of the first header named `nom`, compared without regard to
    // case ("soapaction" finds "SOAPAction"); nullopt when there is none.
    std::optional<std::string> Entete(std::string_view nom) const;
};

// One answer. The front end writes it as: version and status line, then
// "Content-Type", "Content-Length", "Connection" and "Proxy-Connection"
// ("Close", or "keep-alive" when GarderConnexion), then the extra headers
// in order, an empty line and the body.
struct TReponseHttp {
    int Statut = 200;
    std::string Raison = "OK";
    std::string TypeContenu = "text/xml; charset=iso-8859-1";
    std::string Corps;
    std::vector<std::pair<std::string, std::string>> EntetesSupplementaires;
    bool GarderConnexion = false;
};

// The whole answer text of `reponse` for a request of HTTP version
// `version` ("HTTP/1.0" or "HTTP/1.1").
std::string TexteReponseHttp(const std::string& version, const TReponseHttp& reponse);
// Its head alone (up to and with the empty line), for a body of
// `tailleCorps` bytes given apart (reponse.Corps is not read).
std::string EnteteReponseHttp(const std::string& version, const TReponseHttp& reponse, std::size_t tailleCorps);

// The four documents served by GET.
enum class TDocumentSvcW {
    Wsdl,     // "/wsdl": the WSDL with its "{RequestHost}" marks still in
    Manuel,   // "/manuel"
    Appels,   // "/appels"
    Accueil,  // any other path
};

// What the front end needs of the SOAP run time and the page generator.
// Every call runs on the main thread. The front end does not own the object.
class ITraitementSvcW {
public:
    virtual ~ITraitementSvcW() = default;

    // At each start of the HTTP server, before listening: (re)registers the
    // SOAP services with encoded (false) or literal (true) messages.
    virtual void PreparerServices(bool rpcLiteral) = 0;

    // The text of a document as loaded at start-up ("{DateCopyright}"
    // already removed); for the WSDL, the variant for the message form.
    // The front end replaces "{RequestHost}" in the WSDL itself.
    virtual std::string Document(TDocumentSvcW document, bool rpcLiteral) = 0;

    // Processes one SOAP request (requete.SoapAction, requete.Corps) and
    // writes the answer envelope into `reponse`, faults written by the run
    // time included; `reponse` comes empty, with memory to reuse. The front
    // end sends it with status 200. May raise: an exception derived from
    // std::exception becomes the front end's fallback fault. May pump the
    // event loop (synchronous requests to the data server).
    virtual void TraiterSoap(const TRequeteHttp& requete, std::string& reponse) = 0;

    // Reads a SOAP request's body ahead of its turn: what needs no model
    // (the envelope parsed, the arguments decoded), into a reading that
    // TraiterSoap then takes from TRequeteHttp::Lecture. Runs on another
    // thread than the model's, one reading at a time: it may touch nothing
    // that the model's thread changes. Takes the body when it reads it;
    // null, the body left as it was: no reading ahead (the default).
    // `typeContenu`: the request's Content-Type header ("" when none).
    virtual std::shared_ptr<TLectureAnticipee> LireSoap(const std::string& action, const std::string& typeContenu,
                                                        std::string& corps) const
    {
        (void)action;
        (void)typeContenu;
        (void)corps;
        return nullptr;
    }

    // The rewrite of an answer to plain XML Schema types, applied by the
    // front end when `UniquementTypesSimples` is set.
    virtual std::string SimplifierTypesReponse(const std::string& reponse) = 0;

    // The request (its SOAP action, else its body) names an operation that
    // only reads. False when it names none the run time knows.
    virtual bool DemandeDeLecture(const TRequeteHttp&) const { return false; }
};
