/*
 * Performs one blocking GET and packs the outcome into a ReponseHttpGet. The application object
 * and the address are checked first, then the request is sent and a local event loop waits for
 * either the reply or a timer. Whichever ends the wait, the reply is examined once afterwards and
 * the result is returned by value.
 */
#include "platform/TelechargementHttp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace platform {

ReponseHttpGet httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& entetes,
                       int delaiMs)
{
    ReponseHttpGet r;
    if (!QCoreApplication::instance()) {
        r.erreur = "no application object";
        return r;
    }
    QUrl adresse(QString::fromStdString(url));
    if (!adresse.isValid() || (adresse.scheme() != "http" && adresse.scheme() != "https")) {
        r.erreur = "invalid address";
        return r;
    }
    QNetworkAccessManager gestionnaire;
    gestionnaire.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest requete(adresse);
    requete.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect is handed back instead of being followed: a 302 arrives as statut 302 with its
    // own body.
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [nom, valeur] : entetes)
        requete.setRawHeader(QByteArray::fromStdString(nom), QByteArray::fromStdString(valeur));
    QNetworkReply* reponse = gestionnaire.get(requete);
    QEventLoop boucle;
    QTimer delai;
    delai.setSingleShot(true);
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    QObject::connect(&delai, &QTimer::timeout, &boucle, &QEventLoop::quit);
    delai.start(delaiMs);
    // Other events of this thread are still dispatched during the wait, so the caller's code can
    // be re-entered from here.
    boucle.exec();
    // Both connections end the same loop, so the reply's own state tells an answer from a timeout.
    if (!reponse->isFinished()) {
        reponse->abort();
        r.erreur = "timeout";
    } else {
        QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.recue = statut.isValid();
        r.statut = statut.toInt();
        QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        // A missing length converts to 0, so this flag is what separates it from a real length of
        // 0.
        r.longueurConnue = longueur.isValid();
        r.longueur = longueur.toLongLong();
        QByteArray corps = reponse->readAll();
        r.corps.assign(corps.constData(), static_cast<std::size_t>(corps.size()));
        // Qt also reports HTTP failures as errors. A 404 has a status, so recue is true and erreur
        // stays empty; a refused connection has none and gets the text.
        if (reponse->error() != QNetworkReply::NoError && !r.recue)
            r.erreur = reponse->errorString().toStdString();
    }
    reponse->deleteLater();
    return r;
}

} // namespace platform
