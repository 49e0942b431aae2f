// libcurl, loaded the first time it is used. Linked normally, libcurl brings GnuTLS, Kerberos,
// LDAP and p11-kit, whose constructors cost every start of the program about 5 ms, although
// only sign-ins and update checks speak HTTP. These definitions of the libcurl functions the
// program calls forward to the library opened with dlopen; when it cannot be opened, every
// handle is null and initialisation fails, which the callers already report.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlFunctions {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
};

template <class F>
bool find(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(library, name));
  return slot != nullptr;
}

// All or nothing: a library without one of the functions counts as missing.
CurlFunctions open_curl() {
  CurlFunctions f;
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return f;
  const bool complete =
      find(library, "curl_global_init", f.global_init) && find(library, "curl_easy_init", f.easy_init) &&
      find(library, "curl_easy_setopt", f.easy_setopt) && find(library, "curl_easy_perform", f.easy_perform) &&
      find(library, "curl_easy_getinfo", f.easy_getinfo) && find(library, "curl_easy_cleanup", f.easy_cleanup) &&
      find(library, "curl_easy_strerror", f.easy_strerror) && find(library, "curl_slist_append", f.slist_append) &&
      find(library, "curl_slist_free_all", f.slist_free_all) && find(library, "curl_url", f.url) &&
      find(library, "curl_url_set", f.url_set) && find(library, "curl_url_get", f.url_get) &&
      find(library, "curl_url_cleanup", f.url_cleanup) && find(library, "curl_free", f.free);
  return complete ? f : CurlFunctions{};  // the library stays open for the process's life
}

const CurlFunctions& curl() {
  static const CurlFunctions functions = open_curl();
  return functions;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return curl().global_init ? curl().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return curl().easy_init ? curl().easy_init() : nullptr; }

// One value follows the option; its type is told by the option's number.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!curl().easy_setopt) return CURLE_FAILED_INIT;
  va_list values;
  va_start(values, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    code = curl().easy_setopt(handle, option, va_arg(values, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    code = curl().easy_setopt(handle, option, va_arg(values, curl_off_t));
  else  // data, function and blob pointers
    code = curl().easy_setopt(handle, option, va_arg(values, void*));
  va_end(values);
  return code;
}

CURLcode curl_easy_perform(CURL* handle) {
  return curl().easy_perform ? curl().easy_perform(handle) : CURLE_FAILED_INIT;
}

// Every kind of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!curl().easy_getinfo) return CURLE_FAILED_INIT;
  va_list values;
  va_start(values, info);
  const CURLcode code = curl().easy_getinfo(handle, info, va_arg(values, void*));
  va_end(values);
  return code;
}

void curl_easy_cleanup(CURL* handle) {
  if (curl().easy_cleanup) curl().easy_cleanup(handle);
}

const char* curl_easy_strerror(CURLcode code) {
  return curl().easy_strerror ? curl().easy_strerror(code) : "libcurl no está disponible";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return curl().slist_append ? curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (curl().slist_free_all) curl().slist_free_all(list);
}

CURLU* curl_url() { return curl().url ? curl().url() : nullptr; }

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* value, unsigned int flags) {
  return curl().url_set ? curl().url_set(url, part, value, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** value, unsigned int flags) {
  return curl().url_get ? curl().url_get(url, part, value, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_url_cleanup(CURLU* url) {
  if (curl().url_cleanup) curl().url_cleanup(url);
}

void curl_free(void* pointer) {
  if (curl().free) curl().free(pointer);
}

}  // extern "C"
