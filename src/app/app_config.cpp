/*
 * Builds the application's configuration in memory: the identity, two windows, the content
 * security policy, the icon list and the updater settings. The policy text is assembled first from
 * the caller's script hashes and then stored with the rest. The two functions keep no state, so
 * the result depends only on the hashes passed in and on compiled-in constants.
 */
#include "app/app_config.h"

#include <fmt/format.h>

#include "core/version.h"

namespace tw {

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  // Each hash is appended after a space, so an empty span leaves just these two sources. Nothing
  // here adds quotes: a hash must arrive as 'sha256-...' with its single quotes, or the browser
  // won't match it.
  std::string script_src = "'self' 'wasm-unsafe-eval'";
  for (std::string_view hash : script_hashes) script_src += fmt::format(" {}", hash);
  // The adjacent literals join into one string, so each directive needs its closing "; " or the
  // next name would be read as another source. Fetch directives not named here, such as
  // object-src, fall back to default-src.
  return fmt::format(
      "default-src 'self'; "
      "connect-src 'self' ipc: http://ipc.localhost https://{update}; "
      "img-src 'self' asset: http://asset.localhost https://github.com https://avatars.githubusercontent.com "
      "https://gitlab.com https://secure.gravatar.com https://api.bitbucket.org "
      "https://avatar-management--avatars.us-west-2.prod.public.atl-paas.net "
      "data: blob:; "
      "font-src 'self' blob:; "
      "media-src 'self' blob:; "
      "script-src {scripts}; "
      "style-src 'self' 'unsafe-inline'; "
      "worker-src 'self' blob:",
      fmt::arg("update", kUpdateHost), fmt::arg("scripts", script_src));
}

AppConfig build_app_config(std::span<const std::string_view> script_hashes) {
  AppConfig config;
  config.product_name = "Tarnwick";
  config.version = std::string(kVersion);
  config.identifier = "com.mosslantern.app";
  config.description = "Tarnwick desktop Git client";
  config.package_name = "mosslantern";

  WindowConfig main;
  main.label = "main";
  main.page = "/index.html";
  main.title = "Tarnwick";
  main.width = 1180;
  main.height = 760;
  main.min_width = 960;
  main.min_height = 620;
  main.visible = false;
  // The default palette's background (--mlq-bg), so the window never first shows GTK's grey
  // while its page paints.
  main.has_background = true;
  main.background[0] = 0x0C;
  main.background[1] = 0x10;
  main.background[2] = 0x0E;
  main.background[3] = 0xFF;
  // The vector takes a copy, so fields set on the local after this would be lost.
  config.windows.push_back(main);

  WindowConfig startup;
  startup.label = "startup";
  startup.page = "/startup.html";
  startup.title = "Tarnwick · Iniciando";
  startup.width = 360;
  startup.height = 220;
  startup.visible = true;
  startup.center = true;
  startup.decorations = false;
  startup.resizable = false;
  startup.maximizable = false;
  startup.minimizable = false;
  startup.skip_taskbar = true;
  startup.has_background = true;
  startup.background[0] = 0x2E;
  startup.background[1] = 0x34;
  startup.background[2] = 0x40;
  startup.background[3] = 0xFF;
  config.windows.push_back(startup);

  config.csp = content_security_policy(script_hashes);
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.updater.endpoints = {updater::update_endpoint()};
  config.updater.public_key = std::string(updater::kUpdatePublicKey);
  config.updater.windows_install_mode = "passive";
  return config;
}

}  // namespace tw
