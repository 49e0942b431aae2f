import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { StartupScreen } from "./StartupScreen";
import "./startup.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <StartupScreen />
    </StrictMode>,
  );
}
