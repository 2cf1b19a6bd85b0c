#pragma once
// A page check: fetches one address and reports whether the final answer, after redirects, had
// a 2xx status. It stands for the hidden checker browsers: nothing of the page is read.
//
// The check speaks HTTP/1.1 itself over one socket at a time, so that everything it holds is
// bounded and ending it frees the connection at once: the answer's header may be at most
// kHeaderMax bytes, the body is never read, redirects are followed (at most kRedirectsMax, never
// from https to http), and at the deadline the connection is aborted whatever it is doing.
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace korvane {

class PageCheck : public QObject {
    Q_OBJECT
public:
    explicit PageCheck(const QString& userAgent, QObject* parent = nullptr);
    ~PageCheck() override;

    // Starts a check; a check still running is abandoned. An empty or invalid address fails
    // on the next pass of the event loop. A check that has no status within timeoutMs fails,
    // however slowly the server keeps sending.
    void Navigate(const QString& address);
    bool Running() const { return socket_ != nullptr; }
    int timeoutMs = 10000;
    static constexpr qint64 kHeaderMax = 64 * 1024;
    static constexpr int kRedirectsMax = 10;

signals:
    // success: a 2xx answer; status: the final HTTP status, or 0 without an answer.
    void navigationCompleted(bool success, int status);

private:
    void Request(const QUrl& url);
    void Send();
    void Arrived();
    void Broken();
    void DeadlinePassed();
    void Drop();
    void End(bool success, int status, const QString& failure);

    QString userAgent_;
    QPointer<QSslSocket> socket_;
    QUrl url_;
    QByteArray header_;
    int redirects_ = 0;
    QString lastFailure_;
    QTimer deadline_;
};

} // namespace korvane
