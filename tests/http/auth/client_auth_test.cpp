#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../nginx_server.h"
#include "../scripted_server.h"
#include "http/custom_http.h"
#include "http/digest_authentication.h"
#include "platform/memory_stream.h"

namespace vornel {
namespace {

using test::HeaderOf;
using test::Reply;
using test::TScriptedServer;
using test::TScriptStep;

std::string Text(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<std::size_t>(stream.Size()));
}

std::string Unauthorized(const std::string& challenge, const std::string& body = "no") {
  return Reply("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: " + challenge}, body);
}

// A 401 after which the server closes the connection, saying so.
std::string UnauthorizedThenClose(const std::string& challenge) {
  return Reply("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: " + challenge, "Connection: close"},
               "no");
}

TEST(ClientAuthTest, NginxBasicAuthentication) {
  test::TNginxServer nginx(false, test::TNginxBasicAuth{"/private/", "vornel", "s3cret pass"});
  if (!nginx.Running())
    GTEST_SKIP() << "nginx or openssl missing";
  nginx.WriteFile("private/secret.txt", "the secret");
  TNetHTTP http;
  TMemoryStream body;
  try {
    http.Get(nginx.Url("/private/secret.txt"), body);
    FAIL() << "no exception";
  } catch (const ENetHTTPProtocolException& e) {
    EXPECT_EQ(e.ErrorCode(), 401);
  }
  EXPECT_EQ(body.Size(), 0);

  http.HTTPOptions.Include(hoInProcessAuth);
  http.Request().Username = u"vornel";
  http.Request().Password = u"s3cret pass";
  http.Get(nginx.Url("/private/secret.txt"), body);
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_EQ(Text(body), "the secret");
  EXPECT_EQ(http.AuthRetries, 1);

  // A wrong password: the three repetitions are answered 401 too.
  TNetHTTP wrong;
  wrong.HTTPOptions.Include(hoInProcessAuth);
  wrong.Request().Username = u"vornel";
  wrong.Request().Password = u"guess";
  EXPECT_THROW(wrong.Get(nginx.Url("/private/secret.txt"), body), ENetHTTPProtocolException);
  EXPECT_EQ(wrong.AuthRetries, 3);
}

TEST(ClientAuthTest, AServerThatKeepsRefusingSeesFourRequests) {
  const std::string refusal = Unauthorized("Basic realm=\"r\"");
  TScriptedServer server({{{refusal}, {refusal}, {refusal}, {refusal}}});
  TNetHTTP http;
  http.HTTPOptions.Include(hoInProcessAuth);
  http.Request().Username = u"user";
  http.Request().Password = u"pass";
  TMemoryStream body;
  try {
    http.Get(server.Url("/a"), body);
    FAIL() << "no exception";
  } catch (const ENetHTTPProtocolException& e) {
    EXPECT_EQ(e.ErrorCode(), 401);
    EXPECT_EQ(e.ErrorMessage(), u"no");
  }
  http.Disconnect();
  server.Finish();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(HeaderOf(requests[0], "Authorization"), "-");
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_EQ(HeaderOf(requests[i], "Authorization"), "Basic dXNlcjpwYXNz");
  EXPECT_EQ(body.Size(), 0);
}

TEST(ClientAuthTest, WithoutInProcessAuthTheBodyOfThe401IsTheResult) {
  TScriptedServer server({{{Unauthorized("Basic realm=\"r\"", "login page")}}});
  TNetHTTP http;
  http.Request().Username = u"user";
  http.Request().Password = u"pass";
  TMemoryStream body;
  http.Get(server.Url("/a"), body);
  EXPECT_EQ(http.ResponseCode(), 401);
  EXPECT_EQ(Text(body), "login page");
  ASSERT_NE(http.Request().Authentication, nullptr);
  EXPECT_EQ(http.Request().Authentication->Params.Value(u"Authorization"), u"Basic dXNlcjpwYXNz");
}

TEST(ClientAuthTest, UnknownSchemesAndMissingPasswordsRaise) {
  struct {
    const char* challenge;
    const char16_t* password;
  } cases[] = {{"Bearer realm=\"r\"", u"pass"}, {"Basic realm=\"r\"", u"  "}};
  for (const auto& c : cases) {
    TScriptedServer server({{{Unauthorized(c.challenge)}}});
    TNetHTTP http;
    http.HTTPOptions.Include(hoInProcessAuth);
    http.Request().Username = u"user";
    http.Request().Password = c.password;
    TMemoryStream body;
    EXPECT_THROW(http.Get(server.Url("/a"), body), ENetHTTPProtocolException) << c.challenge;
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

TEST(ClientAuthTest, TheProgramGivesCredentialsThroughTheEvent) {
  TScriptedServer server(
      {{{Unauthorized("Basic realm=\"Vornel\"")}, {Reply("HTTP/1.1 200 OK", {}, "in")}}});
  TNetHTTP http;
  http.HTTPOptions.Include(hoInProcessAuth);
  std::u16string realmSeen;
  http.OnAuthorization = [&](TNetCustomHTTP&, TNetAuthentication& auth, bool& handled) {
    realmSeen = auth.Params.Value(u"realm");
    auth.SetUserName(u"Aladdin");
    auth.SetPassword(u"open sesame");
    handled = true;
  };
  TMemoryStream body;
  http.Get(server.Url("/a"), body);
  EXPECT_EQ(Text(body), "in");
  EXPECT_EQ(realmSeen, u"Vornel");
  EXPECT_EQ(http.Request().Username, u"Aladdin");
  EXPECT_TRUE(http.Request().BasicAuthentication);
  http.Disconnect();
  server.Finish();
  EXPECT_EQ(HeaderOf(server.Requests().at(1), "Authorization"),
            "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

  // A handler that says yes without a user name is not asked for ever.
  TScriptedServer again({{{Unauthorized("Basic realm=\"r\"")}}});
  TNetHTTP stubborn;
  stubborn.HTTPOptions.Include(hoInProcessAuth);
  int asked = 0;
  stubborn.OnAuthorization = [&](TNetCustomHTTP&, TNetAuthentication&, bool& handled) {
    ++asked;
    handled = true;
  };
  EXPECT_THROW(stubborn.Get(again.Url("/a"), body), ENetHTTPProtocolException);
  EXPECT_EQ(asked, 3);
}

// RFC 2617's client nonce, so the response is the worked example's.
class TExampleDigest : public TNetDigestAuthentication {
 protected:
  std::u16string ClientNonce() override { return u"0a4f113b"; }
};

TEST(ClientAuthTest, DigestAsInTheWorkedExample) {
  const std::string challenge =
      "Digest realm=\"testrealm@host.com\", qop=\"auth\", "
      "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
      "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
  // The server closes the connection after its challenge.
  TScriptedServer server({{{UnauthorizedThenClose(challenge), TScriptStep::Close}},
                          {{Reply("HTTP/1.1 200 OK", {}, "index")}}});
  TNetHTTP http;
  http.HTTPOptions.Include(hoInProcessAuth);
  http.Request().Username = u"Mufasa";
  http.Request().Password = u"Circle Of Life";
  std::vector<std::u16string> offered;
  http.OnSelectAuthorization = [&](TNetCustomHTTP&, TNetAuthenticationClass& authClass,
                                   const std::vector<std::u16string>& info) {
    offered = info;
    EXPECT_EQ(authClass, FindAuthClass(u"Digest"));
    authClass = &CreateAuthentication<TExampleDigest>;
  };
  TMemoryStream body;
  http.Get(server.Url("/dir/index.html"), body);
  EXPECT_EQ(Text(body), "index");
  EXPECT_EQ(offered.size(), 1u);
  http.Disconnect();
  server.Finish();
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(HeaderOf(server.Requests()[1], "Authorization"),
            "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", algorithm=\"MD5\", "
            "uri=\"/dir/index.html\", qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", "
            "response=\"6629fae49393a05397450978507c4ef1\", "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
}

TEST(ClientAuthTest, DigestWithAnotherAlgorithmRaises) {
  TScriptedServer server({{{Unauthorized("Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256")}}});
  TNetHTTP http;
  http.HTTPOptions.Include(hoInProcessAuth);
  http.Request().Username = u"u";
  http.Request().Password = u"p";
  TMemoryStream body;
  EXPECT_THROW(http.Get(server.Url("/a"), body), ENetInvalidAlgorithm);
}

TEST(ClientAuthTest, AProxyAsksThroughProxyParams) {
  TScriptedServer proxy({{{Reply("HTTP/1.1 407 Proxy Authentication Required",
                                 {"Proxy-Authenticate: Basic realm=\"proxy\""}, "who?")},
                          {Reply("HTTP/1.1 200 OK", {}, "through")}}});
  TNetHTTP http;
  http.HTTPOptions.Include(hoInProcessAuth);
  http.ProxyParams.ProxyServer = u"127.0.0.1";
  http.ProxyParams.ProxyPort = proxy.Port();
  http.ProxyParams.Username = u"proxyuser";
  http.ProxyParams.Password = u"proxypass";
  http.Request().Username = u"site";
  TMemoryStream body;
  http.Get(u"http://127.0.0.2:8080/page.html", body);
  EXPECT_EQ(Text(body), "through");
  EXPECT_EQ(http.AuthProxyRetries, 1);
  http.Disconnect();
  proxy.Finish();
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")),
            "GET http://127.0.0.2:8080/page.html HTTP/1.1");
  EXPECT_EQ(HeaderOf(requests[0], "Proxy-Authorization"), "-");
  EXPECT_EQ(HeaderOf(requests[1], "Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
  EXPECT_EQ(HeaderOf(requests[1], "Authorization"), "-");
}

TEST(ClientAuthTest, ACompletedAuthenticationIsRememberedWhenTheConnectionCloses) {
  // A scheme of one step that is done once its text went out.
  class TOnceScheme : public TNetAuthentication {
   public:
    std::int32_t GetSteps() const override { return 1; }
    std::u16string Authentication() override { return FCurrentStep == 1 ? u"Once ok" : u""; }

   protected:
    TNetAuthWhatsNext DoNext() override {
      FCurrentStep = 1;
      return wnDoRequest;
    }
  };
  RegisterAuthenticationMethod(u"Once", &CreateAuthentication<TOnceScheme>);
  TScriptedServer server(
      {{{UnauthorizedThenClose("Once"), TScriptStep::Close}},
       {{Reply("HTTP/1.1 200 OK", {"Connection: close"}, "done"), TScriptStep::Close}}});
  TNetAuthenticationManager manager;
  TNetHTTP http;
  http.SetAuthenticationManager(&manager);
  http.HTTPOptions.Include(hoInProcessAuth);
  http.Request().Username = u"u";
  http.Request().Password = u"p";
  TMemoryStream body;
  http.Get(server.Url("/x/y"), body);
  UnregisterAuthenticationMethod(u"Once");
  EXPECT_EQ(Text(body), "done");
  server.Finish();
  EXPECT_EQ(HeaderOf(server.Requests().at(1), "Authorization"), "Once ok");
  // Kept across the close after the challenge, remembered and dropped at the last one.
  EXPECT_EQ(http.Request().Authentication, nullptr);
  ASSERT_EQ(manager.Authentications().size(), 1u);
  EXPECT_EQ(manager.Authentications()[0].URI.Path, u"/x/");
}

}  // namespace
}  // namespace vornel
