import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  area: string;
  children: ReactNode;
}

interface State {
  failed: boolean;
}

/** Keeps a failing area from taking the rest of the window down with it. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error(`Tarnwick ${this.props.area}:`, error, info.componentStack);
  }

  override render() {
    if (this.state.failed) {
      return (
        <div className="area-error" role="alert">
          <strong>Esta sección no se pudo mostrar.</strong>
          <button type="button" onClick={() => this.setState({ failed: false })}>
            Reintentar
          </button>
        </div>
      );
    }
    return this.props.children;
  }
}
