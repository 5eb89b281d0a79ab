#include "platform/GatewaySoap.h"

#include <QXmlStreamReader>

namespace Platform {
namespace {

// The fault's UPnP error code and description, searched anywhere inside it.
void ReadFault(QXmlStreamReader& xml, TSoapAnswer& answer)
{
    QString code;
    QString description;
    QString faultString;
    const int depth = 1;
    int level = depth;
    while (level > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --level;
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"errorCode") {
                code = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (name == u"errorDescription") {
                description = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (name == u"faultstring") {
                faultString = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else {
                ++level;
            }
        }
    }
    bool numeric = false;
    const int number = code.toInt(&numeric);
    if (!numeric) {
        answer.reason = faultString.isEmpty() ? QStringLiteral("SOAP fault without a UPnP error")
                                              : QStringLiteral("SOAP fault: %1").arg(faultString.left(200));
        return;
    }
    answer.errorCode = number;
    answer.reason = description.isEmpty() ? QStringLiteral("UPnP error %1").arg(number)
                                          : QStringLiteral("UPnP error %1: %2").arg(number).arg(description.left(200));
}

} // namespace

QByteArray XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

QByteArray SoapEnvelope(const QByteArray& serviceType, const QByteArray& action, const TSoapArguments& arguments)
{
    QByteArray body = "<?xml version=\"1.0\"?>\r\n"
                      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:"
                      + action + " xmlns:u=\"" + XmlEscaped(QString::fromLatin1(serviceType)) + "\">";
    for (const auto& [name, value] : arguments) {
        body += '<' + name + '>' + XmlEscaped(value) + "</" + name + '>';
    }
    body += "</u:" + action + "></s:Body></s:Envelope>\r\n";
    return body;
}

TSoapAnswer ReadSoapAnswer(long status, const QByteArray& body, const QByteArray& action)
{
    TSoapAnswer answer;
    const QString response = QString::fromLatin1(action) + QStringLiteral("Response");
    QXmlStreamReader xml(body);
    bool inBody = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (!inBody) {
            inBody = xml.name() == u"Body";
            continue;
        }
        // The first element inside the body decides.
        if (xml.name() == u"Fault") {
            ReadFault(xml, answer);
            return answer;
        }
        if (xml.name() != response || status != 200) {
            break;
        }
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            answer.values.insert(name, xml.readElementText(QXmlStreamReader::SkipChildElements));
        }
        if (xml.hasError() || !xml.isEndElement()) {
            answer.values.clear();
            break;
        }
        answer.ok = true;
        return answer;
    }
    answer.reason = status == 200 ? QStringLiteral("unreadable answer") : QStringLiteral("HTTP error %1").arg(status);
    return answer;
}

} // namespace Platform
