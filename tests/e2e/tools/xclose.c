/* xclose [-n] TITLE [PID]: asks the shown top-level X window with this exact title (and, when
 * given, owned by process PID) to close, the way a window manager does (WM_DELETE_WINDOW).
 * Exit 0 when a window was asked, 1 otherwise. With -n it asks nothing and only tells, by
 * the same exit status, whether such a window is shown. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int has_title(Display *d, Window w, const char *title) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *value = NULL;
  int match = 0;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &value) == Success && value) {
    match = strcmp((const char *)value, title) == 0;
    XFree(value);
  }
  return match;
}

static long wanted_pid = 0;

static int owned(Display *d, Window w) {
  if (wanted_pid == 0) return 1;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *value = NULL;
  int match = 0;
  Atom net_pid = XInternAtom(d, "_NET_WM_PID", False);
  if (XGetWindowProperty(d, w, net_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &value) == Success && value) {
    match = n == 1 && *(unsigned long *)value == (unsigned long)wanted_pid;
    XFree(value);
  }
  return match;
}

static int viewable(Display *d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

static Window find(Display *d, Window w, const char *title) {
  Window root, parent, *children = NULL, found = 0;
  unsigned int n = 0;
  if (has_title(d, w, title) && viewable(d, w) && owned(d, w)) return w;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; i++) found = find(d, children[i], title);
  if (children) XFree(children);
  return found;
}

int main(int argc, char **argv) {
  int only_tell = argc > 1 && strcmp(argv[1], "-n") == 0;
  if (only_tell) {
    argv++;
    argc--;
  }
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: xclose [-n] TITLE [PID]\n");
    return 2;
  }
  if (argc == 3) wanted_pid = atol(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window w = find(d, DefaultRootWindow(d), argv[1]);
  if (!w || only_tell) {
    XCloseDisplay(d);
    return w ? 0 : 1;
  }
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
