// What the benchmarks of the web service's front end share: the front end
// of the program started in the process, and one HTTP exchange over loopback.
#pragma once

#include "webservice/ControlesHttp.h"
#include "webservice/SvcWPrincipal.h"

#include <QAbstractEventDispatcher>
#include <QObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace banc_service_web {

// Starts `module` on a free port of 127.0.0.1 with "ABC:secret" as its
// credentials, its SOAP requests processed from the idle pass as in the
// program (`identifiants` must outlive the module). False when it cannot
// listen.
inline bool Demarrer(TFicheSvcWPrincipal& module, std::string& identifiants)
{
    module.Journal = [](const std::string&) {};
    identifiants = "Basic " + EncoderBase64("ABC:secret");
    module.IdentifiantsHttp = [&identifiants] { return identifiants; };
    module.Parametres.AdresseIp = "127.0.0.1";
    module.Parametres.PortIp = 0;
    module.Parametres.DiffererTraitementSoap = true;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&module] {
        bool done = true;
        module.TraiterRequetesDifferees(done);
        if (!done)
            QAbstractEventDispatcher::instance()->wakeUp();
    });
    return module.DemarrerServeurHttp();
}

// One exchange, from the loopback address `depuis` when given: connect,
// send the whole request, read to the end. What was received (empty on
// any failure before the answer).
inline std::string Echanger(std::uint16_t port, const std::string& requete, const char* depuis = nullptr)
{
    std::string recu;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return recu;
    if (depuis != nullptr) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, depuis, &source.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int un = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::size_t envoye = 0;
        while (envoye < requete.size()) {
            const ssize_t n = ::send(fd, requete.data() + envoye, requete.size() - envoye, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            envoye += static_cast<std::size_t>(n);
        }
        char tampon[65536];
        if (envoye == requete.size())
            for (ssize_t n; (n = ::recv(fd, tampon, sizeof tampon, 0)) > 0;)
                recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return recu;
}

} // namespace banc_service_web
