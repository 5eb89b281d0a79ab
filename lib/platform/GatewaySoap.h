#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace Platform {

using TSoapArguments = QList<QPair<QByteArray, QString>>;

// The SOAP request for `action` of `serviceType`, arguments escaped.
QByteArray SoapEnvelope(const QByteArray& serviceType, const QByteArray& action, const TSoapArguments& arguments);

// A gateway's answer to a SOAP action. Success needs HTTP 200 and the
// action's response element; a fault carries the UPnP error code.
struct TSoapAnswer {
    bool ok = false;
    // The UPnP error code of a fault, -1 when there is none.
    int errorCode = -1;
    QString reason;
    // The response element's children by name, text unescaped.
    QMap<QString, QString> values;
};

TSoapAnswer ReadSoapAnswer(long status, const QByteArray& body, const QByteArray& action);

// The text as it must appear inside the XML of a request.
QByteArray XmlEscaped(const QString& text);

} // namespace Platform
