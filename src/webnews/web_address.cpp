/*
 * Accepts only valid http or https addresses with a host, resolving a relative link against the
 * page's address first.
 */
#include "webnews/web_address.h"

namespace venbrook {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl webAddress(const QString &href, const QUrl &base)
{
    const QString trimmed = href.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return {}; // a place on the same page
    QUrl url(trimmed);
    // Without a valid base a relative link stays hostless and is refused.
    if (url.isRelative() && base.isValid())
        url = base.resolved(url);
    return isWebAddress(url) ? url : QUrl();
}

} // namespace venbrook
