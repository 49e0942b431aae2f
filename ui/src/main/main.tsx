import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { MainWindow } from "./MainWindow";
import "./main.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <MainWindow />
    </StrictMode>,
  );
}
