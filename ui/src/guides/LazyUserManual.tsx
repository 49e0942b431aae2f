import { lazy, Suspense } from "react";

const UserManual = lazy(() => import("./manual/UserManual"));

/** The manual, its code loaded the first time the section opens. */
export function LazyUserManual() {
  return (
    <Suspense fallback={<p className="user-manual-loading">Cargando manual…</p>}>
      <UserManual />
    </Suspense>
  );
}
