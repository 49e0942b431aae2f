import { BrandMark } from "../brand";
import { useStartupReport } from "./useStartupReport";

export function MainWindow() {
  useStartupReport();
  return (
    <div className="main-window">
      <header className="main-topbar">
        <BrandMark className="main-topbar-brand" />
      </header>
      <main className="main-content" data-testid="main-window">
        <h1 className="main-content-title">Tarnwick</h1>
        <p className="main-content-text">Abre un repositorio para empezar.</p>
      </main>
    </div>
  );
}
